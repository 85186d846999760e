/*
 * Finds the indexers of a table from its name. The name is first turned into a table number by a
 * linear search, then the range holding that number supplies the entry; nullptr means a null or
 * unknown name.
 */
#include <cstring>

#include "tablebases/index/indexer.h"
#include "tablebases/index/indexing_range.h"
#include "tablebases/index/table_names.h"

namespace {

const TableIndexingRange* const kBuiltRanges[] = {
    &kThreeFourMenIndexing,      &kFiveMenIndexing,           &kSixMenPawnlessIndexing,
    &kThreeAgainstThreeIndexing, &kFourAgainstTwoPawnlessIndexing, &kFourAgainstTwoPawnsIndexing,
};

}  // namespace

const TableIndexing* FindTableIndexing(const char* table_name) {
  if (table_name == nullptr) return nullptr;
  for (int table = 1; table <= kTableCount; table++) {
    if (std::strcmp(kTableNames[table].text, table_name) != 0) continue;
    // Table 150 lies in the range starting at 146, so its entry is element 4.
    for (const TableIndexingRange* range : kBuiltRanges)
      if (table >= range->first_table && table < range->first_table + range->count)
        return &range->tables[table - range->first_table];
    return nullptr;
  }
  return nullptr;
}
