#include "tablebases/index/indexer.h"

const TableIndexing* FindTableIndexing(const char*) { return nullptr; }

void BuildIndexSupportTables() {}
