// The block's own pawn entry across positions: whatever rewrites it ("score" recomputes the
// pawn structure of any position, pawnless ones too) leaves it under the key of the pawns it
// describes, so a later evaluation never reads another structure's fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "driver/commands/handlers.h"
#include "driver/state.h"
#include "eval/pawn_cache.h"
#include "search/hash.h"
#include "search/parallel/parallel.h"
#include "search/records.h"
#include "support/captured_stdout.h"
#include "support/engine_state.h"
#include "support/eval_setup.h"
#include "support/position.h"

namespace {

// The first position of the fault, its pawn structure without pawns of any kind, the same
// pawns under other pieces, and other pawns.
constexpr const char* kMiddlegame = "r4rk1/1b1nqpp1/pp2p2p/7n/P1BP4/2N2N2/1P2QPPP/2R2RK1 w - -";
constexpr const char* kRookEnding = "4k3/8/8/8/8/8/8/R3K3 w - -";
constexpr const char* kQueenEnding = "6k1/8/8/3q4/8/8/8/4K2Q b - -";
constexpr const char* kSamePawnsFewerPieces = "6k1/5pp1/pp2p2p/8/P2P4/8/1P3PPP/6K1 w - -";
constexpr const char* kOtherPawns = "4k3/pp4pp/8/3p4/4P3/8/PP3PPP/4K3 b - -";

enum class Way { kScoreCommand, kEvaluation };

struct Step {
  const char* fen;
  Way way;
};

struct Order {
  const char* name;
  std::vector<Step> steps;
};

class PawnEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    ResetImbalanceTable();
    test_support::ResetEngineState();
    side_draw_value[black] = side_draw_value[white] = 0;
    ASSERT_EQ(ResizePawnCache(16384), 1);
    block_ = CreateSearchBlock();
    fresh_ = CreateSearchBlock();
  }
  void TearDown() override {
    DestroySearchBlock(block_);
    DestroySearchBlock(fresh_);
    std::free(pawn_table_base);
    pawn_table_base = nullptr;
    pawn_table_entries = pawn_table_mask = 0;
  }

  // White's score of fen at ply 1 as "score" computes it, on block as it stands.
  static int WhiteScoreOn(SearchBlock* block, const char* fen) {
    const Color side = test_support::SetUpFen(fen, block, test_support::FenChecks::kUnchecked);
    const int score = ScorePosition(block, 1, side, -99999, 99999);
    return side == white ? score : -score;
  }

  // The score of fen on a block and a cache that have seen no other position.
  int FreshWhiteScore(const char* fen) {
    EmptyPawnHashTable();
    fresh_->eval.pawn_entry = PawnHashEntry{};
    const int score = WhiteScoreOn(fresh_, fen);
    EmptyPawnHashTable();
    return score;
  }

  // The total line of "score" in centipawns, on block (the test's own unless given).
  int ScoreCommandTotal(const char* fen, SearchBlock* block = nullptr) {
    if (!block) block = block_;
    game.side_to_move = test_support::SetUpFen(fen, block, test_support::FenChecks::kUnchecked);
    const std::string out = test_support::CommandOutput(RunScoreCommand, {"score"}, nullptr, block);
    const size_t at = out.find("total..........");
    EXPECT_NE(at, std::string::npos) << out;
    return at == std::string::npos ? 0 : static_cast<int>(std::lround(std::atof(out.c_str() + at + 15) * 100));
  }

  SearchBlock* block_ = nullptr;
  SearchBlock* fresh_ = nullptr;
};

TEST_F(PawnEntryTest, EveryOrderOfPositionsScoresAsAFreshEvaluation) {
  const std::vector<Order> orders = {
      {"pawns, pawnless by score, the same pawns",
       {{kMiddlegame, Way::kScoreCommand}, {kRookEnding, Way::kScoreCommand}, {kMiddlegame, Way::kScoreCommand}}},
      {"pawns, pawnless by score, the same pawns in the search",
       {{kMiddlegame, Way::kEvaluation}, {kRookEnding, Way::kScoreCommand}, {kMiddlegame, Way::kEvaluation}}},
      {"pawnless, then pawns",
       {{kRookEnding, Way::kScoreCommand}, {kMiddlegame, Way::kScoreCommand}, {kQueenEnding, Way::kScoreCommand}}},
      {"pawns, two pawnless, the same pawns under other pieces",
       {{kMiddlegame, Way::kScoreCommand},
        {kQueenEnding, Way::kScoreCommand},
        {kRookEnding, Way::kEvaluation},
        {kSamePawnsFewerPieces, Way::kEvaluation}}},
      {"other pawns between",
       {{kMiddlegame, Way::kScoreCommand},
        {kOtherPawns, Way::kScoreCommand},
        {kRookEnding, Way::kScoreCommand},
        {kOtherPawns, Way::kEvaluation},
        {kMiddlegame, Way::kScoreCommand}}},
  };
  for (const Order& order : orders) {
    block_->eval.pawn_entry = PawnHashEntry{};
    EmptyPawnHashTable();
    for (size_t i = 0; i < order.steps.size(); i++) {
      const Step& step = order.steps[i];
      const int expected = FreshWhiteScore(step.fen);
      if (step.way == Way::kScoreCommand) {
        EXPECT_EQ(ScoreCommandTotal(step.fen), expected) << order.name << ", step " << i << ": " << step.fen;
      }
      // The block goes on to the next step as the step left it.
      EXPECT_EQ(WhiteScoreOn(block_, step.fen), expected) << order.name << ", step " << i << ": " << step.fen;
    }
  }
}

TEST_F(PawnEntryTest, TheFirstPositionScoresTheSameBeforeAndAfterAPawnlessOne) {
  const int before = ScoreCommandTotal(kMiddlegame);
  EXPECT_EQ(before, 73);
  ScoreCommandTotal(kRookEnding);
  EXPECT_EQ(ScoreCommandTotal(kMiddlegame), before);
}

// A term of the pawn structure changed by "personality": the next "score"
// and the next search use the new value, not the cached structure of the old one. While a
// search runs the cache and the blocks are left to its threads until the next search starts.
TEST_F(PawnEntryTest, AChangedTermScoresAsAFreshEvaluation) {
  constexpr const char* kIsolatedPawns = "4k3/pp4pp/8/8/8/8/P1P3PP/4K3 w - -";
  constexpr const char* kDoubledPawns = "4k3/pp3ppp/8/8/8/4P3/PP2P1PP/4K3 b - -";
  constexpr const char* kOpenKing = "r4rk1/pp3p1p/6p1/8/8/8/PPP2P2/1K1R3R w - -";
  struct Change {
    const char* fen;
    std::string setting;
    bool during_search;
  };
  // A personality file that sets the isolated pawn's term among others.
  const std::string file = testing::TempDir() + "pawn_terms_test.cpf";
  {
    std::ofstream out(file);
    out << "personality 23 7\npersonality 36 100 150\npersonality 35 6 9\n";
  }
  const std::vector<Change> changes = {
      {kIsolatedPawns, "personality 36 100 150", false},
      {kIsolatedPawns, "personality load " + file, false},
      {kDoubledPawns, "personality 35 40 80", false},
      {kOpenKing, "personality 35 30 60", false},
      {kOpenKing, "personality 36 90 120", true},
  };
  SearchBlock* root = RootBlock();
  for (const Change& change : changes) {
    ResetPersonality();
    EmptyPawnHashTable();
    root->eval.pawn_entry = PawnHashEntry{};
    const int before = ScoreCommandTotal(change.fen, root);
    EXPECT_EQ(WhiteScoreOn(root, change.fen), before) << change.setting;
    if (change.during_search) search_running += 1;
    test_support::CommandOutput(RunPersonalityCommand, change.setting, nullptr, root);
    if (change.during_search) {
      EXPECT_NE(root->eval.pawn_entry.key, 0u) << change.setting << ": the running search's entry was emptied";
      search_running -= 1;
      ForgetStalePawnEvaluations();
    }
    const int expected = FreshWhiteScore(change.fen);
    EXPECT_NE(expected, before) << change.setting << " changes nothing in " << change.fen;
    EXPECT_EQ(ScoreCommandTotal(change.fen, root), expected) << change.setting << " on " << change.fen;
    EXPECT_EQ(WhiteScoreOn(root, change.fen), expected) << change.setting << " on " << change.fen;
  }
  ResetPersonality();
  std::remove(file.c_str());
}

}  // namespace
