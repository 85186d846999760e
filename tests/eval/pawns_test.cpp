// Pawn structure terms and the pawn-structure cache.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "eval/pawn_cache.h"
#include "support/eval_setup.h"
#include "search/hash.h"

namespace {

using eval_test::Block;

class PawnStructureTest : public testing::Test {
 protected:
  void SetUp() override { ResetPersonality(); }
  void TearDown() override { ResetPersonality(); }
  // White-positive pawn scores of the fen's pawns.
  eval_test::Delta Scores(const char* fen) {
    eval_test::SetUp(fen);
    eval_test::ComputePawnEntry();
    return {Block()->eval.pawn_entry.score_mg, Block()->eval.pawn_entry.score_eg};
  }
  // What one pair term costs or gains in the fen: the score with it minus the score without.
  eval_test::Delta TermShare(const char* fen, int32_t* pair) {
    const eval_test::Delta with = Scores(fen);
    const int32_t saved[2] = {pair[0], pair[1]};
    pair[0] = pair[1] = 0;
    const eval_test::Delta without = Scores(fen);
    pair[0] = saved[0];
    pair[1] = saved[1];
    return {with.mg - without.mg, with.eg - without.eg};
  }
};

TEST_F(PawnStructureTest, KingShelterCounts) {
  struct Case {
    const char* fen;
    int fgh;
  } cases[] = {
      {"4k3/8/8/8/8/8/5PPP/4K3 w - - 0 1", 5},    // halved half-open values of f, g, h: 1 + 2 + 2
      {"4k3/8/8/8/6p1/8/5PPP/4K3 w - - 0 1", 5},  // storm pawn on g4 replaces the 2 of the g-file by 2
      {"4k3/8/8/8/8/6p1/5PPP/4K3 w - - 0 1", 6},  // on g3 by 3
      {"4k3/8/8/8/8/6P1/5P1P/4K3 w - - 0 1", 6},  // own pawn on the third rank adds 1
      {"4k3/8/8/8/8/8/5P1P/4K3 w - - 0 1", 1 + 5 + 2},  // open g-file
      {"4k3/8/8/8/6P1/8/5P1P/4K3 w - - 0 1", 1 + (2 + 2) + 2},  // own pawn further up
  };
  for (const Case& c : cases) {
    eval_test::SetUp(c.fen);
    eval_test::ComputePawnEntry();
    EXPECT_EQ(Block()->eval.pawn_entry.shelter_fgh[white], c.fgh) << c.fen;
  }
  // The mirrored position gives Black the same counts.
  eval_test::SetUp(eval_test::MirrorFen(cases[2].fen));
  eval_test::ComputePawnEntry();
  EXPECT_EQ(Block()->eval.pawn_entry.shelter_fgh[black], 6);
}

TEST_F(PawnStructureTest, ShelterCountsStayWithinTheirByte) {
  // Large weights must saturate instead of wrapping round to a small count.
  for (int& v : king_safe_open_file) v = 200;
  eval_test::SetUp("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  eval_test::ComputePawnEntry();
  EXPECT_EQ(Block()->eval.pawn_entry.shelter_fgh[white], 255);
  for (int& v : king_safe_open_file) v = -9;
  eval_test::ComputePawnEntry();
  EXPECT_EQ(Block()->eval.pawn_entry.shelter_abc[black], 0);
}

TEST_F(PawnStructureTest, BackwardPawns) {
  struct Case {
    const char* fen;
    int mg, eg;
  } cases[] = {
      // e3 cannot step to e4 (f5 attacks it) and no pawn can come to its side: 16 + 8 / 24.
      {"4k3/8/8/5p2/3P4/4P3/8/4K3 w - - 0 1", 24, 24},
      // The same with a (sound) black pawn on the e-file: no further middlegame half.
      {"4k3/3p4/4p3/5p2/3P4/4P3/8/4K3 w - - 0 1", 16, 24},
      // A pawn on the seventh rank adds no square of its own: e6 and f6 are both backward.
      {"4k3/4P3/4PP2/8/8/8/8/4K3 w - - 0 1", 48, 48},
      // Two pawns side by side guard each other's steps: no weak pawn.
      {"4k3/8/8/8/8/2PP4/8/4K3 w - - 0 1", 0, 0},
  };
  for (const Case& c : cases) {
    const eval_test::Delta share = TermShare(c.fen, pawn_weak);
    EXPECT_EQ(-share.mg, c.mg) << c.fen;
    EXPECT_EQ(-share.eg, c.eg) << c.fen;
  }
}

TEST_F(PawnStructureTest, IsolatedAndDoubledPawns) {
  // Isolated doubled a-pawns, no enemy pawn on the file: isolated twice with the half extra...
  const char* isolated_pair = "4k3/8/8/8/8/P7/P7/4K3 w - - 0 1";
  eval_test::Delta isolated = TermShare(isolated_pair, pawn_isolated);
  EXPECT_EQ(-isolated.mg, 2 * (12 + 6));
  EXPECT_EQ(-isolated.eg, 2 * (18 + 9));
  // ... and no doubled penalty.
  EXPECT_EQ(TermShare(isolated_pair, doubled_pawn).mg, 0);
  // A doubled pair with a neighbour pays 5/6 for each of its pawns.
  eval_test::Delta doubled = TermShare("4k3/8/8/8/8/P7/PP6/4K3 w - - 0 1", doubled_pawn);
  EXPECT_EQ(-doubled.mg, 10);
  EXPECT_EQ(-doubled.eg, 12);
  // An enemy pawn on the isolated pawn's file removes the half extra.
  isolated = TermShare("4k3/p7/8/8/8/8/P7/4K3 w - - 0 1", pawn_isolated);
  EXPECT_EQ(isolated.mg, -12 + 12);  // White's and Black's isolated a-pawns cancel
  EXPECT_EQ(isolated.eg, 0);
  isolated = TermShare("4k3/8/8/8/8/8/P7/4K3 w - - 0 1", pawn_isolated);
  EXPECT_EQ(-isolated.mg, 18);
}

TEST_F(PawnStructureTest, DuoAndHiddenPassedPawn) {
  EXPECT_EQ(TermShare("4k3/8/8/8/3PP3/8/8/4K3 w - - 0 1", pawn_duo).mg, 8);
  // Hidden passer: e6 blocked by e7, f5 behind it, nothing on f6/f7/g6/g7.
  const eval_test::Delta hidden = TermShare("4k3/4p3/4P3/5P2/8/8/8/4K3 w - - 0 1", hidden_passed_pawn);
  EXPECT_EQ(hidden.mg, 0);
  EXPECT_EQ(hidden.eg, 40);
  // A black pawn on g7 guards the way: no bonus.
  EXPECT_EQ(TermShare("4k3/4p1p1/4P3/5P2/8/8/8/4K3 w - - 0 1", hidden_passed_pawn).eg, 0);
}

TEST_F(PawnStructureTest, WholeStructureOfACandidate) {
  // White c4 (3, duo 4/8, candidate on rank 4: 8/16) and d4 (13, duo 4/8) against the
  // isolated d6 (10, isolated 12/18; the d4 pawn on its file spares it the half extra).
  const eval_test::Delta scores = Scores("4k3/8/3p4/8/2PP4/8/8/4K3 w - - 0 1");
  EXPECT_EQ(scores.mg, (3 + 13 + 4 + 4 + 8) - (10 - 12));
  EXPECT_EQ(scores.eg, (3 + 13 + 8 + 8 + 16) - (10 - 18));
  // A black pawn on b6 as well: two attackers against one defender on c5, so c4 is no
  // candidate (-8/-16) and cannot step safely, which leaves it backward (-24/-24); b6 itself
  // is isolated on a file without White pawns (1 - 12 - 6 / 1 - 18 - 9, counted for Black).
  const eval_test::Delta guarded = Scores("4k3/8/1p1p4/8/2PP4/8/8/4K3 w - - 0 1");
  EXPECT_EQ(guarded.mg - scores.mg, -8 - 24 + 17);
  EXPECT_EQ(guarded.eg - scores.eg, -16 - 24 + 26);
}

TEST_F(PawnStructureTest, PassedAndPawnFiles) {
  eval_test::SetUp("4k3/p7/8/8/3P4/8/4P3/4K3 w - - 0 1");
  eval_test::ComputePawnEntry();
  const PawnHashEntry& entry = Block()->eval.pawn_entry;
  EXPECT_EQ(entry.pawn_files[white], (1 << 3) | (1 << 4));
  EXPECT_EQ(entry.passed_files[white], (1 << 3) | (1 << 4));
  EXPECT_EQ(entry.pawn_files[black], 1);
  EXPECT_EQ(entry.passed_files[black], 1);
}

class PawnCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    ASSERT_EQ(ResizePawnCache(16384), 1);
  }
  void TearDown() override {
    std::free(pawn_table_base);
    pawn_table_base = nullptr;
    pawn_table_entries = pawn_table_mask = 0;
  }
};

TEST_F(PawnCacheTest, SizeIsThePowerOfTwoThatFits) {
  EXPECT_EQ(pawn_table_entries, 512u);
  ASSERT_EQ(ResizePawnCache(100000), 1);
  EXPECT_EQ(pawn_table_entries, 2048u);
  EXPECT_EQ(pawn_table_bits, 11);
  EXPECT_EQ(pawn_table_mask, 2047u);
}

TEST_F(PawnCacheTest, StoredEntryComesBackWholeAndEmptyingForgetsIt) {
  PawnHashEntry entry{};
  entry.key = 0x123456789ABCDEF0ull;
  entry.score_mg = -17;
  entry.score_eg = 42;
  entry.shelter_fgh[white] = 5;
  entry.passed_files[black] = 0x81;
  StorePawnHashTable(entry);
  PawnHashEntry read{};
  ASSERT_EQ(ProbePawnHashTable(entry.key, &read), 1);
  EXPECT_EQ(read.score_mg, -17);
  EXPECT_EQ(read.score_eg, 42);
  EXPECT_EQ(read.shelter_fgh[white], 5);
  EXPECT_EQ(read.passed_files[black], 0x81);
  // Every byte of a fully set entry, so that no field lands at another offset.
  PawnHashEntry full{};
  full.key = 0x0FEDCBA987654321ull;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&full);
  for (size_t i = sizeof full.key; i < sizeof full; i++) bytes[i] = static_cast<unsigned char>(0xA0 + i);
  StorePawnHashTable(full);
  PawnHashEntry full_read{};
  ASSERT_EQ(ProbePawnHashTable(full.key, &full_read), 1);
  EXPECT_EQ(std::memcmp(&full_read, &full, sizeof full), 0);
  EXPECT_EQ(ProbePawnHashTable(entry.key ^ (1ull << 40), &read), 0) << "same slot, other key";
  EmptyPawnHashTable();
  EXPECT_EQ(ProbePawnHashTable(entry.key, &read), 0);
}

TEST_F(PawnCacheTest, TornSlotReadsAsAMiss) {
  PawnHashEntry first{}, second{};
  first.key = second.key = 0x5555000000000011ull;
  first.score_mg = 10;
  second.score_mg = 99;
  StorePawnHashTable(first);
  // Half of another write of the same slot landed: the score word of the second entry.
  PawnCacheSlot& slot = pawn_table_base[first.key & pawn_table_mask];
  PawnCacheSlot other{};
  std::memcpy(other.words, &second, sizeof other.words);
  slot.words[1] = other.words[1];
  PawnHashEntry read{};
  EXPECT_EQ(ProbePawnHashTable(first.key, &read), 0);
}

TEST_F(PawnCacheTest, ConcurrentWritersNeverYieldAMixedEntry) {
  // Several threads write different entries of one key into one slot while others read it:
  // every hit must be one writer's entry whole.
  constexpr uint64_t key = 0x0F0F0F0F00000007ull;
  std::atomic<int> mixed{0}, hits{0};
  std::atomic<bool> go{false};
  const auto entry_of = [key](int id) {
    PawnHashEntry entry{};
    entry.key = key;
    entry.score_mg = entry.score_eg = id * 1000;
    for (uint8_t& b : entry.shelter_fgh) b = static_cast<uint8_t>(id);
    entry.passed_files[white] = static_cast<uint8_t>(id);
    return entry;
  };
  // The slot holds a whole entry before any thread starts, so readers find one however the
  // threads are scheduled.
  StorePawnHashTable(entry_of(5));
  std::vector<std::thread> threads;
  for (int id = 1; id <= 4; id++) {
    threads.emplace_back([&, id] {
      const PawnHashEntry entry = entry_of(id);
      while (!go) {
      }
      for (int i = 0; i < 200000; i++) StorePawnHashTable(entry);
    });
    threads.emplace_back([&] {
      while (!go) {
      }
      for (int i = 0; i < 200000; i++) {
        PawnHashEntry read{};
        if (!ProbePawnHashTable(key, &read)) continue;
        hits++;
        const int id = read.score_mg / 1000;
        if (read.score_eg != read.score_mg || read.shelter_fgh[black] != id || read.passed_files[white] != id)
          mixed++;
      }
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mixed.load(), 0);
  EXPECT_GT(hits.load(), 0);
}

TEST_F(PawnCacheTest, EvaluationFillsTheCacheButNotForPawnlessPositions) {
  eval_test::SetUp("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  ScorePosition(Block(), 0, white, -99999, 99999);
  for (uint32_t i = 0; i < pawn_table_entries; i++)
    for (uint64_t word : pawn_table_base[i].words) ASSERT_EQ(word, 0u);
  eval_test::SetUp("4k3/pp6/8/8/8/8/5PPP/R3K3 w - - 0 1");
  const int first = ScorePosition(Block(), 0, white, -99999, 99999);
  PawnHashEntry read{};
  ASSERT_EQ(ProbePawnHashTable(Block()->position.pawn_hash_key, &read), 1);
  EXPECT_EQ(read.score_mg, Block()->eval.pawn_entry.score_mg);
  // A block whose copy is stale gets the entry from the table and scores the same.
  SearchBlock* other = CreateSearchBlock();
  eval_test::SetUp("4k3/pp6/8/8/8/8/5PPP/R3K3 w - - 0 1", other);
  EXPECT_EQ(ScorePosition(other, 0, white, -99999, 99999), first);
  EXPECT_EQ(other->eval.pawn_entry.key, Block()->position.pawn_hash_key);
  DestroySearchBlock(other);
}

TEST(PawnCacheAbsentTest, EvaluationWorksWithoutATable) {
  ASSERT_EQ(pawn_table_base, nullptr);
  eval_test::SetUp("4k3/pp6/8/8/8/8/5PPP/R3K3 w - - 0 1");
  const int score = ScorePosition(Block(), 0, white, -99999, 99999);
  eval_test::SetUp("4k3/pp6/8/8/8/8/5PPP/R3K3 w - - 0 1");
  EXPECT_EQ(ScorePosition(Block(), 0, white, -99999, 99999), score);
}

}  // namespace
