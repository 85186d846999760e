/*
 * Builds the indexers of tables 1 to 35 at compile time.
 */
#include "tablebases/index/indexing_range.h"

namespace {
constexpr auto kTables = MakeIndexingRange<1, 35>();
}

const TableIndexingRange kThreeFourMenIndexing{1, static_cast<int>(kTables.size()), kTables.data()};
