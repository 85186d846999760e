/*
 * Builds the indexers of tables 201 to 265 at compile time.
 */
#include "tablebases/index/indexing_range.h"

namespace {
constexpr auto kTables = MakeIndexingRange<201, 265>();
}

const TableIndexingRange kThreeAgainstThreeIndexing{201, static_cast<int>(kTables.size()), kTables.data()};
