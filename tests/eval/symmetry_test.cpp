// Colour symmetry: exchanging the colours (ranks mirrored, side to move swapped) must
// negate the score from White's side, for every test position and for hand-made endings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eval/pawn_cache.h"
#include "eval/personality.h"
#include "support/eval_setup.h"
#include "search/hash.h"
#include "support/shared_data.h"

namespace {

// Endings that reach the drawish rules, the races and the lone-king drive.
const char* const kEndings[] = {
    "8/8/8/4k3/8/8/8/2NNK3 w - - 0 1",         "8/8/8/4k3/8/4p3/8/2NNK3 w - - 0 1",
    "8/8/8/2n1k3/8/8/8/2BNK3 b - - 0 1",       "8/8/8/2n1k3/8/8/8/2BBK3 w - - 0 1",
    "8/8/8/2b1k3/8/8/8/2BBK3 w - - 0 1",       "1k6/8/8/8/P3K3/8/8/2B5 w - - 0 1",
    "1k6/8/8/8/P3K3/8/8/3B4 b - - 0 1",        "8/8/8/4k3/8/8/4K3/4R3 w - - 0 1",
    "8/8/8/4k3/3b4/8/4K3/4R3 b - - 0 1",       "8/3k4/8/4K3/4P3/8/8/8 w - - 0 1",
    "8/3k4/8/4K3/4P3/8/8/8 b - - 0 1",         "k7/8/8/7p/P7/8/8/7K w - - 0 1",
    "8/8/2k5/8/1p3P2/1B2K3/8/4b3 w - - 0 1",   "8/5k2/8/p2b4/P1PB4/8/5K2/8 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",   "r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",       "7k/8/8/8/8/8/1B6/KN6 w - - 0 1",
};

// Puts the evaluation's global settings in the same state before each test, so a mismatch points
// at the evaluation and not at values another test left behind.
class SymmetryTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    ResetImbalanceTable();
    // Draw values that differed between the colours would break the symmetry by themselves.
    side_draw_value[black] = side_draw_value[white] = 0;
    trojan_threat = 0;
  }
};

// Checks each position with its own side to move and again with the other side. It returns the
// number of failed comparisons, so one position can count twice, and appends a line to report for
// each failure so that a single assertion can show them all.
int MismatchesOver(const std::vector<std::string>& positions, std::string* report) {
  int failures = 0;
  for (const std::string& fen : positions) {
    for (int swap_side = 0; swap_side < 2; swap_side++) {
      Color side = eval_test::SetUp(fen);
      if (swap_side) side ^= 1;
      // WhiteScore is given only the side and scores the position last set up, so this must run
      // before the mirrored FEN replaces it.
      const int original = eval_test::WhiteScore(side);
      const std::string mirrored = eval_test::MirrorFen(fen);
      Color mirrored_side = eval_test::SetUp(mirrored);
      if (swap_side) mirrored_side ^= 1;
      const int flipped = eval_test::WhiteScore(mirrored_side);
      // Both scores are from White's side: a position worth 35 must be worth -35 when mirrored.
      if (original != -flipped) {
        failures++;
        *report += fen + (swap_side ? " (side swapped)" : "") + ": " + std::to_string(original) + " vs " +
                   std::to_string(flipped) + "\n";
      }
    }
  }
  return failures;
}

TEST_F(SymmetryTest, TestSuitePositionsScoreOppositeWhenColoursExchange) {
  REQUIRE_SHARED_DATA();
  const std::vector<std::string> positions = test_support::SharedSuitePositions();
  // With an empty or short suite the loop would pass having checked next to nothing.
  ASSERT_GT(positions.size(), 300u);
  std::string report;
  EXPECT_EQ(MismatchesOver(positions, &report), 0) << report;
}

TEST_F(SymmetryTest, EndingsScoreOppositeWhenColoursExchange) {
  std::string report;
  EXPECT_EQ(MismatchesOver(std::vector<std::string>(std::begin(kEndings), std::end(kEndings)), &report), 0)
      << report;
}

TEST_F(SymmetryTest, CachedAndFreshPawnEntriesGiveTheSameScores) {
  REQUIRE_SHARED_DATA();
  ASSERT_EQ(ResizePawnCache(kInitialPawnTableEntries * 32), 1);
  const std::vector<std::string> positions = test_support::SharedSuitePositions();
  std::vector<int> fresh;
  for (const std::string& fen : positions) {
    Color side = eval_test::SetUp(fen);
    fresh.push_back(eval_test::WhiteScore(side));
  }
  // Second pass: entries come from the table (the block's copy is cleared each time).
  size_t i = 0;
  for (const std::string& fen : positions) {
    Color side = eval_test::SetUp(fen);
    // fresh was filled in the order of positions, so a running index pairs each score with its own
    // position.
    EXPECT_EQ(eval_test::WhiteScore(side), fresh[i++]) << fen;
  }
  // The pointer and both sizes are cleared along with the memory, so nothing is left referring to
  // the freed table.
  std::free(pawn_table_base);
  pawn_table_base = nullptr;
  pawn_table_entries = pawn_table_mask = 0;
}

}  // namespace
