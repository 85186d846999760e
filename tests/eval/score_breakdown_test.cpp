/*
 * Runs the score command on a position, captures what it prints and checks the text. The fixture
 * puts the global state back to defaults, then Run sets up the board, records the side to move and
 * keeps both the return code and the output. NumbersOf cuts a labelled line into its values, so
 * that the columns of the two sides can be compared. The printed total is also held against a
 * separate call of the evaluation, and a command given during a search must print nothing.
 */
#include "eval/score_breakdown.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/state.h"
#include "search/iterate.h"
#include "notation/emit.h"
#include "support/eval_setup.h"

namespace {

class ScoreCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetPersonality();
    ResetImbalanceTable();
    side_draw_value[black] = side_draw_value[white] = 0;
    verbosity_mask = 0xCFF;
    driver = DriverFlags{};
    search_modes = SearchModes{};
    game = GameState{};
    game_progress = GameProgress{};
  }
  std::string Run(const char* fen) {
    // The side to move has to be stored before the command runs, and capturing starts only after
    // the setup, so the returned text is the command's own.
    game.side_to_move = eval_test::SetUp(fen);
    testing::internal::CaptureStdout();
    result = RunScoreCommand(eval_test::Block(), 1, nullptr);
    return testing::internal::GetCapturedStdout();
  }
  int result = 0;
};

// The numbers after a label: group total, then White's comp/mg/eg and Black's comp/mg/eg.
std::vector<double> NumbersOf(const std::string& output, const std::string& label) {
  std::vector<double> numbers;
  size_t at = output.find(label);
  if (at == std::string::npos) return numbers;
  // Takes the rest of the line after the label: with the label at 10, 15 characters long, and the
  // line end at 60, that is 35 characters from position 25. A label that is not found has already
  // returned an empty list, which fails the caller's check for seven numbers.
  std::istringstream line(output.substr(at + label.size(), output.find('\n', at) - at - label.size()));
  for (std::string word; line >> word;)
    if (word != "|") numbers.push_back(std::atof(word.c_str()));
  return numbers;
}

TEST_F(ScoreCommandTest, StartPositionGroupsBalanceAndTotalIsTheMoveBonus) {
  const std::string out = Run("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(result, CommandDone);
  EXPECT_NE(out.find("note: scores are for the white side\n"), std::string::npos);
  for (const char* label : {"pawns..........", "passed pawns...", "knights........", "bishops........",
                            "rooks..........", "queens.........", "kings..........", "development...."}) {
    // Black's three values carry the opposite sign of White's, so in a symmetrical position each
    // pair cancels and the group total is 0.
    std::vector<double> n = NumbersOf(out, label);
    ASSERT_EQ(n.size(), 7u) << label << "\n" << out;
    EXPECT_DOUBLE_EQ(n[0], 0.0) << label;
    EXPECT_DOUBLE_EQ(n[1], -n[4]) << label;
    EXPECT_DOUBLE_EQ(n[2], -n[5]) << label;
    EXPECT_DOUBLE_EQ(n[3], -n[6]) << label;
  }
  // The development line is not empty in the start position: both sides stand uncastled.
  EXPECT_LT(NumbersOf(out, "development....")[2], 0.0);
  EXPECT_NE(out.find("total..........   0.05\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pawn races.....   0.00"), std::string::npos);
}

TEST_F(ScoreCommandTest, TotalMatchesTheEvaluationFromWhitesSide) {
  const char* fen = "8/5k2/8/3P4/8/8/2K5/8 b - - 0 1";
  const std::string out = Run(fen);
  Color side = eval_test::SetUp(fen);
  eval_test::Block()->plies.ply_state[1] = eval_test::Block()->plies.ply_state[0];
  const int total = eval_test::WhiteScore(side, 1);
  char expected[64];
  std::snprintf(expected, sizeof expected, "total..........%7.2f\n", total / 100.0);
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  // Black has no pieces and White a passed pawn: the race line is filled in.
  EXPECT_NE(out.find("pawn races....."), std::string::npos);
}

TEST_F(ScoreCommandTest, RefusedWhileSearching) {
  // Run does not touch search_modes, so the flag set here is still on when the command starts.
  search_modes.searching_ponder = 1;
  const std::string out = Run("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(result, CommandNotNow);
  EXPECT_EQ(out, "");
}

}  // namespace
