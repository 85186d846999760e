/*
 * Builds the indexing entries of tables 266 to 345 at compile time and publishes them with their
 * first number and count.
 */
#include "tablebases/index/indexing_range.h"

namespace {
constexpr auto kTables = MakeIndexingRange<266, 345>();
}

const TableIndexingRange kFourAgainstTwoPawnlessIndexing{266, static_cast<int>(kTables.size()), kTables.data()};
