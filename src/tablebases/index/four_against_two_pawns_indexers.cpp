/*
 * Builds the indexing entries of tables 346 to 440 at compile time and publishes them with their
 * first number and count.
 */
#include "tablebases/index/indexing_range.h"

namespace {
constexpr auto kTables = MakeIndexingRange<346, 440>();
}

const TableIndexingRange kFourAgainstTwoPawnsIndexing{346, static_cast<int>(kTables.size()), kTables.data()};
