/*
 * Builds the indexers of tables 146 to 200 at compile time.
 */
#include "tablebases/index/indexing_range.h"

namespace {
constexpr auto kTables = MakeIndexingRange<146, 200>();
}

const TableIndexingRange kSixMenPawnlessIndexing{146, static_cast<int>(kTables.size()), kTables.data()};
