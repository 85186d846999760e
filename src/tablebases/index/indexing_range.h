// The indexers of a run of tables, one source file per run (they compile apart).
#pragma once
#include <array>
#include <utility>

#include "tablebases/index/entry_counts.h"
#include "tablebases/index/index_rule.h"
#include "tablebases/index/indexer.h"

struct TableIndexingRange {
  int first_table;
  int count;
  const TableIndexing* tables;
};

template <int kFirst, int... I>
constexpr std::array<TableIndexing, sizeof...(I)> MakeIndexings(std::integer_sequence<int, I...>) {
  return {TableIndexing{&IndexTableSide<kFirst + I, 0>, &IndexTableSide<kFirst + I, 1>,
                        {kEntryCounts[kFirst + I][0], kEntryCounts[kFirst + I][1]}}...};
}

template <int kFirst, int kLast>
constexpr auto MakeIndexingRange() {
  return MakeIndexings<kFirst>(std::make_integer_sequence<int, kLast - kFirst + 1>{});
}

extern const TableIndexingRange kThreeFourMenIndexing;  // tables 1-35
extern const TableIndexingRange kFiveMenIndexing;  // tables 36-145
extern const TableIndexingRange kSixMenPawnlessIndexing;  // tables 146-200: 3+3 without pawns
extern const TableIndexingRange kThreeAgainstThreeIndexing;  // tables 201-265: 3+3 with pawns
extern const TableIndexingRange kFourAgainstTwoPawnlessIndexing;  // tables 266-345: 4+2 without pawns
extern const TableIndexingRange kFourAgainstTwoPawnsIndexing;  // tables 346-440: 4+2 with pawns
