// Prints entry_counts.h: for every table side, one more than the largest index of a legal
// position, found by walking down from the top of the side's index range with the test
// reference's decoder. Run by hand: build/tb_entry_counts > src/tablebases/index/entry_counts.h
#include <cinttypes>
#include <cstdio>

#include "support/tb_index_reference.h"
#include "tablebases/index/table_names.h"

int main() {
  using namespace test_support::tb_ref;
  std::printf(
      "// Entries of each table side's file (side 0, side 1): one more than the largest index of a legal\n"
      "// position. Written by build/tb_entry_counts (src/tablebases/index/count_entries.cpp).\n"
      "#pragma once\n#include <cstdint>\n\n#include \"tablebases/index/table_names.h\"\n\n"
      "inline constexpr uint64_t kEntryCounts[kTableCount + 1][2] = {\n    {0, 0},  // kk\n");
  for (int number = 1; number <= kTableCount; number++) {
    const Table table = TableOf(number);
    std::printf("    {%" PRIu64 ", %" PRIu64 "},  // %s\n", LargestLegalIndex(table, 0) + 1,
                LargestLegalIndex(table, 1) + 1, table.name);
  }
  std::printf("};\n");
  return 0;
}
