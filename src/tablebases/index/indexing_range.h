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
