/*
 * Builds the indexing entries of tables 36 to 145 at compile time and publishes them with their
 * first number and count.
 */
#include "tablebases/index/indexing_range.h"

namespace {
constexpr auto kTables = MakeIndexingRange<36, 145>();
}

const TableIndexingRange kFiveMenIndexing{36, static_cast<int>(kTables.size()), kTables.data()};
