// The size words of "hash", "hashp", "adaptive" and "cache" through the interpreter: a word
// with a unit letter the command does not read is refused with the usage line and changes
// nothing (the cache read "1G" as one byte).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/interpreter.h"
#include "eval/pawn_cache.h"
#include "notation/emit.h"
#include "search/hash.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"
#include "tablebases/cache.h"

namespace {

using namespace test_support;

// The settings these commands can change, compared as one value so that a refused command is
// checked against all of them and not just the one it names.
struct Sizes {
  size_t tt_bytes;
  uint32_t pawn_entries;
  int32_t nps;
  size_t hash_min, hash_max, pawn_min, pawn_max;
  uint64_t cache_bytes;
  bool operator==(const Sizes&) const = default;
};

Sizes SizesNow() {
  // The values are matched to the fields by position. Several share a type, so a swapped pair
  // would compile unnoticed.
  return {hash_tables.tt_bytes, pawn_table_entries, adaptive_nps,     adaptive_hash_min,
          adaptive_hash_max,    adaptive_pawn_min,  adaptive_pawn_max, tablebase_settings.tb_cache_bytes};
}

class SizeWords : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    verbosity_mask = MessageGeneral;
    kept_ = SizesNow();
  }
  void TearDown() override {
    // The table sizes go back through the commands, which take plain byte counts, so hashp needs
    // the entry count times the entry size. The adaptive values are simply assigned.
    Run("hash " + std::to_string(kept_.tt_bytes));
    Run("hashp " + std::to_string(size_t{kept_.pawn_entries} * sizeof(PawnHashEntry)));
    Run("cache " + std::to_string(kept_.cache_bytes));
    adaptive_nps = kept_.nps;
    adaptive_hash_min = kept_.hash_min;
    adaptive_hash_max = kept_.hash_max;
    adaptive_pawn_min = kept_.pawn_min;
    adaptive_pawn_max = kept_.pawn_max;
    verbosity_mask = 0;
  }
  static std::string Run(const std::string& line) {
    // The interpreter reads its line from the global input, so the text has to be in place before
    // ExecuteCommand runs. snprintf cuts a line that is longer than the buffer.
    std::snprintf(input.command_line, sizeof input.command_line, "%s", line.c_str());
    return OutputOf([] { ExecuteCommand(RootBlock()); });
  }

  Sizes kept_{};
};

// Refused are unknown letters, text after the unit, a unit without digits, hexadecimal, and
// fractions in a size. The adaptive rows also refuse nan and inf as a rate, and one bad field
// among the five rejects the whole line.
TEST_F(SizeWords, AnUnknownUnitIsRefusedWithTheUsageLine) {
  const char* const kHash = "usage:  hash [<size>[K|M|G]]\n";
  const char* const kPawnHash = "usage:  hashp [<size>[K|M|G]]\n";
  const char* const kCache = "usage:  cache <size>[K|M]\n";
  const char* const kAdaptive = "usage:  adaptive NPS min max\n";
  const struct {
    const char* line;
    const char* printed;
  } cases[] = {
      {"cache 1G", kCache},      {"cache 2g", kCache},      {"cache 1T", kCache},
      {"cache 1.5M", kCache},    {"cache 64MB", kCache},    {"cache M", kCache},
      {"cache abc", kCache},     {"cache 0x100000", kCache},
      {"hash 1T", kHash},        {"hash 1.5G", kHash},      {"hash 64MB", kHash},
      {"hash K", kHash},         {"hash 4G2", kHash},       {"hashp 2X", kPawnHash},
      {"hashp 1.5M", kPawnHash}, {"hashp abc", kPawnHash},
      {"adaptive 100X 1M 8M 64K 512K", kAdaptive},        {"adaptive nan 1M 8M 64K 512K", kAdaptive},
      {"adaptive inf 1M 8M 64K 512K", kAdaptive},         {"adaptive 100K 1T 8M 64K 512K", kAdaptive},
      {"adaptive 100K 1M 8M 64K 0.5M", kAdaptive},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Run(c.line), c.printed);
    EXPECT_TRUE(SizesNow() == kept_);
  }
}

// Sizes scale by powers of two, 3M being 3 << 20, but the adaptive rate scales by thousands and
// may have a fraction: 1.5M gives 1500000. The adaptive sizes accept G, which the cache command
// does not.
TEST_F(SizeWords, TheUnitsEachCommandReadsStillScaleTheNumber) {
  Run("cache 3M");
  EXPECT_EQ(tablebase_settings.tb_cache_bytes, uint64_t{3} << 20);
  Run("cache 96k");
  EXPECT_EQ(tablebase_settings.tb_cache_bytes, uint64_t{96} << 10);
  Run("cache 1048576");
  EXPECT_EQ(tablebase_settings.tb_cache_bytes, uint64_t{1} << 20);
  // A negative cache keeps its own message.
  EXPECT_EQ(Run("cache -1M"), "ERROR:  cache size \"-1M\" is negative or too large\n");
  EXPECT_EQ(Run("hash 96K"), "hash table memory =   96K bytes.\n");
  EXPECT_EQ(Run("hashp 64k"), "pawn hash table memory =   64K bytes.\n");
  Run("adaptive 1.5M 1M 8M 64K 1G");
  EXPECT_EQ(adaptive_nps, 1500000);
  EXPECT_EQ(adaptive_pawn_max, size_t{1} << 30);
}

}  // namespace
