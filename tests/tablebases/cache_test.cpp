// The shared block cache: sizes set by "cache", replacement of the least recently used block,
// reads that fail, and many threads reading through few slots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "notation/emit.h"
#include "support/captured_stdout.h"
#include "support/tb_packed_writer.h"
#include "support/tb_setup.h"
#include "tablebases/cache.h"
#include "tablebases/commands.h"
#include "tablebases/probe.h"

namespace {

using test_support::EntryCount;
using test_support::TempDirectory;

// Checks the block cache from outside, through the "cache" command and through FetchTableValue on
// small table files written into a temporary folder. A stored byte b comes back as b + 32640, so a
// test can tell from the answer which file, and which state of that file, a block was read from.
// Registration comes before the fetches, and several tests then alter, cut or delete the file to
// separate a cached block from a fresh read. The cache and its settings are global, so the fixture
// puts them back after each test. These constants are the tables' numbers in the directory.
constexpr int kKnk = 2, kKbk = 3, kKrk = 4, kKqk = 5;

class Cache : public testing::Test {
 protected:
  void SetUp() override { verbosity_mask = kInitialVerbosityMask; }
  void TearDown() override {
    // The command comes first because it installs a cache of its own; ForgetTables then takes that
    // cache away while the size setting stays at 1048576.
    RunCacheCommand(2, std::vector<const char*>{"cache", "1048576"}.data());
    test_support::ForgetTables();
    verbosity_mask = 0;
  }
};

std::string CacheCommandOutput(const char* argument) {
  std::vector<const char*> words = {"cache"};
  if (argument) words.push_back(argument);
  return test_support::OutputOf([&] { RunCacheCommand(static_cast<int>(words.size()), words.data()); });
}

TEST_F(Cache, SizesGiveTheirSlots) {
  struct Size {
    const char* argument;
    uint64_t bytes;
    uint32_t slots;
    const char* shown;
  };
  // The rows run in order on the same global state. 2M holds 253 slots and not 256, so a slot
  // takes more than 8192 bytes; 8259 bytes are still too few for one slot and are shown rounded
  // down as 8K. The row without an argument follows a nonzero size, so its 0 shows that the
  // command sets the size to zero.
  const Size sizes[] = {
      {"2M", 2097152, 253, "2M"},
      {"1048576", 1048576, 126, "1M"},
      {"8259", 8259, 0, "8K"},
      {nullptr, 0, 0, "0"},
      {"512k", 524288, 63, "512K"},
      {"2048M", uint64_t{2048} << 20, static_cast<uint32_t>((uint64_t{2048} << 20) / kSlotBytes), "2048M"},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.argument ? size.argument : "no argument");
    const std::string shown = CacheCommandOutput(size.argument);
    EXPECT_EQ(tablebase_settings.tb_cache_bytes, size.bytes);
    EXPECT_EQ(tablebase_cache.cache_slots, size.slots);
    // The leading space keeps "2M" from matching the end of a longer number such as "32M".
    EXPECT_NE(shown.find(std::string(" ") + size.shown + " bytes."), std::string::npos) << shown;
  }
}

// k gives 2^10 and m gives 2^20, so 1km is 2^30 bytes.
TEST_F(Cache, BothLettersMultiplyByBothFactors) {
  CacheCommandOutput("1km");
  EXPECT_EQ(tablebase_settings.tb_cache_bytes, uint64_t{1} << 30);
}

TEST_F(Cache, NegativeOrOverflowingSizeChangesNothing) {
  CacheCommandOutput("2M");
  // The second number exceeds 64 bits by itself. The third fits until M multiplies it by 2^20. The
  // last is 2^54, which k alone brings to 2^64: unchecked arithmetic would wrap to 0 and look like
  // a valid size.
  for (const char* bad : {"-5", "99999999999999999999", "20000000000000000M", "18014398509481984km"}) {
    SCOPED_TRACE(bad);
    const std::string shown = CacheCommandOutput(bad);
    EXPECT_EQ(shown.rfind("ERROR", 0), 0u) << shown;
    EXPECT_EQ(tablebase_settings.tb_cache_bytes, 2097152u);
    EXPECT_EQ(tablebase_cache.cache_slots, 253u);
  }
}

// A plain side whose every byte is value, of the table's length.
void WriteUniformSide(const std::string& name, const char* table, int side, uint8_t value) {
  test_support::WriteBytes(name, std::vector<uint8_t>(EntryCount(table, side), value));
}

TEST_F(Cache, LeastRecentlyUsedBlockMakesRoom) {
  TempDirectory dir;
  WriteUniformSide(dir / "kqk.nbw", "kqk", 0, 10);
  // Three whole blocks are needed so that the three offsets below fall into different blocks, one
  // more than there are slots.
  ASSERT_GE(EntryCount("kqk", 0), 3u * kBlockBytes);
  test_support::RegisterTables(dir.Path(), 2 * kSlotBytes);
  ASSERT_EQ(tablebase_cache.cache_slots, 2u);
  const uint64_t block[3] = {0, kBlockBytes, 2 * kBlockBytes};
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[0]), 10 + 32640);
  // The file changes behind the cache: cached blocks keep the old bytes.
  test_support::WriteBytesAt(dir / "kqk.nbw", block[0], {20});
  // Block 1 has not been read yet, so its first fetch must give 20, while block 0 must still
  // answer from its slot.
  test_support::WriteBytesAt(dir / "kqk.nbw", block[1], {20});
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[0]), 10 + 32640) << "a hit";
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[1]), 20 + 32640);
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[0]), 10 + 32640) << "block 0 is now the most recent";
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[2]), 10 + 32640) << "evicts block 1";
  // The file holds 20 here by now, so the answer 10 proves that block 0 kept its slot when block 2
  // came in.
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[0]), 10 + 32640);
  // This read takes the slot of block 2, which was used before block 0's last hit. The cache then
  // holds blocks 0 and 1, with block 0 the older, and the fetch of block 2 below pushes block 0
  // out.
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[1]), 20 + 32640) << "read again";
  test_support::WriteBytesAt(dir / "kqk.nbw", block[0], {30});
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[2]), 10 + 32640);
  EXPECT_EQ(FetchTableValue(kKqk, 0, block[0]), 30 + 32640) << "block 0 was the oldest";
}

TEST_F(Cache, NoSlotsAnswerNotAvailable) {
  TempDirectory dir;
  WriteUniformSide(dir / "kqk.nbw", "kqk", 0, 10);
  // One byte less than a slot leaves no slot at all, although the table itself is registered and
  // its file is present.
  test_support::RegisterTables(dir.Path(), kSlotBytes - 1);
  EXPECT_EQ(tablebase_cache.cache_slots, 0u);
  EXPECT_EQ(FetchTableValue(kKqk, 0, 0), kValueNotAvailable);
}

TEST_F(Cache, ShortReadLeavesNoStaleBytes) {
  TempDirectory dir;
  WriteUniformSide(dir / "kqk.nbw", "kqk", 0, 10);
  WriteUniformSide(dir / "krk.nbw", "krk", 0, 50);
  // With a single slot, krk's block must go into the memory that kqk's block filled with tens. An
  // answer of 10 + 32640 for krk would therefore be a leftover.
  test_support::RegisterTables(dir.Path(), kSlotBytes);
  EXPECT_EQ(FetchTableValue(kKqk, 0, 100), 10 + 32640);
  // Cut krk behind the registry's back: its first block now ends after 100 positions.
  ASSERT_EQ(truncate((dir / "krk.nbw").c_str(), 100), 0);
  // Position 99 is the last byte still in the file and 100 the first one missing, so the two
  // fetches test both sides of the cut.
  EXPECT_EQ(FetchTableValue(kKrk, 0, 99), 50 + 32640);
  EXPECT_EQ(FetchTableValue(kKrk, 0, 100), kValueNotAvailable) << "not kqk's byte left in the slot";
  EXPECT_EQ(FetchTableValue(kKrk, 0, 8191), kValueNotAvailable);
}

TEST_F(Cache, FailedReadDropsTheChunk) {
  TempDirectory dir;
  WriteUniformSide(dir / "kqk.nbw", "kqk", 0, 10);
  std::vector<uint8_t> krk(EntryCount("krk", 0), 7);
  std::vector<uint8_t> packed = test_support::PackTableBytes(krk);
  packed.pop_back();  // the last block's bytes end early
  test_support::WriteBytes(dir / "krk.nbw.emd", packed);
  test_support::RegisterTables(dir.Path(), 4 * kSlotBytes);
  // The first block still answers, so the damage at the end of the file costs the last chunk and
  // not the whole side.
  EXPECT_EQ(FetchTableValue(kKrk, 0, 0), 7 + 32640);
  EXPECT_EQ(FetchTableValue(kKrk, 0, EntryCount("krk", 0) - 1), kValueNotAvailable);

  // A file that can no longer be opened: the read fails, and the side is dropped.
  ASSERT_EQ(unlink((dir / "kqk.nbw").c_str()), 0);
  // No block of kqk was fetched before the unlink, so no slot can answer in place of the file.
  EXPECT_EQ(FetchTableValue(kKqk, 0, 0), kValueNotAvailable);
  EXPECT_FALSE(tablebase_directory[kKqk].file_available[0][0].load());
  test_support::WriteBytes(dir / "kqk.nbw", std::vector<uint8_t>(EntryCount("kqk", 0), 10));
  EXPECT_EQ(FetchTableValue(kKqk, 0, 0), kValueNotAvailable) << "stays dropped until the next registration";
}

// Tables of pseudo-random bytes, plain and compressed, for reads from many threads.
struct RandomTables {
  // The folder is deleted with this object, so it must outlive the reads of its tables.
  TempDirectory dir;
  struct Side {
    int table;
    int side;
    uint64_t entries;
  };
  std::vector<Side> sides;

  // The fixed seed gives the same bytes in each run.
  RandomTables() {
    std::mt19937 random(23);
    struct File {
      const char* table;
      int index;
      int side;
      bool packed;
    };
    const File files[] = {{"kqk", kKqk, 0, false}, {"kqk", kKqk, 1, true}, {"krk", kKrk, 0, true},
                          {"krk", kKrk, 1, false}, {"knk", kKnk, 0, true}, {"kbk", kKbk, 1, false}};
    for (const File& f : files) {
      std::vector<uint8_t> bytes(EntryCount(f.table, f.side));
      // About one byte in seven is forced to 0; the others run from -126 to 126. The subtraction
      // is unsigned and wraps, but the cast keeps the low eight bits: a remainder of 0 becomes
      // byte 130, which is -126 as a signed byte.
      for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(random() % 7 == 0 ? 0 : random() % 253 - 126);
      const std::string name = dir / (std::string(f.table) + (f.side ? ".nbb" : ".nbw"));
      if (f.packed) test_support::WriteBytes(name + ".emd", test_support::PackTableBytes(bytes));
      else test_support::WriteBytes(name, bytes);
      sides.push_back({f.index, f.side, bytes.size()});
    }
  }
};

class CacheThreads : public Cache {};

// One thread first records each value through a 64 MiB cache. Eight threads then repeat random
// reads of the same files, 160000 per slot count, and compare.
TEST_F(CacheThreads, ManyThreadsThroughFewSlotsReadWhatOneThreadReads) {
  RandomTables tables;
  test_support::RegisterTables(tables.dir.Path(), uint64_t{64} << 20);
  std::vector<std::vector<int>> truth;
  for (const auto& s : tables.sides) {
    truth.emplace_back(s.entries);
    for (uint64_t i = 0; i < s.entries; i++) truth.back()[i] = FetchTableValue(s.table, s.side, i);
  }
  constexpr int kThreads = 8, kReads = 20000;
  for (uint64_t slots : {12, 4}) {
    SCOPED_TRACE(std::to_string(slots) + " slots");
    test_support::RegisterTables(tables.dir.Path(), slots * kSlotBytes);
    // A failure here leaves the test before a thread exists; destroying a std::thread that is
    // still joinable would end the process.
    ASSERT_EQ(tablebase_cache.cache_slots, slots);
    std::atomic<int> wrong{0}, missing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
      // t is copied because the loop goes on changing it; the rest is shared by reference and
      // stays alive until the joins.
      threads.emplace_back([&, t] {
        // A generator per thread avoids a data race on its state, and the seeds 100 to 107 give
        // different sequences.
        std::mt19937 random(100 + t);
        for (int r = 0; r < kReads; r++) {
          const size_t s = random() % tables.sides.size();
          const uint64_t i = random() % tables.sides[s].entries;
          const int value = FetchTableValue(tables.sides[s].table, tables.sides[s].side, i);
          if (value == kValueNotAvailable) missing++;
          else if (value != truth[s][i]) wrong++;
        }
      });
    }
    // The joins must precede the next round, whose registration refills the memory area the
    // threads read from.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    // Every read finds a slot while there are more slots than threads; with fewer, a read
    // that finds every slot busy answers not available.
    if (slots > kThreads) EXPECT_EQ(missing.load(), 0);
    else EXPECT_LT(missing.load(), kThreads * kReads);
  }
}

}  // namespace
