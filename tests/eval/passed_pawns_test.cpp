// Passed pawns and pawn races, each case also with the colours exchanged.
#include <gtest/gtest.h>

#include "support/eval_setup.h"

namespace {

using eval_test::Block;

class PassedPawnTest : public testing::Test {
 protected:
  void SetUp() override { ResetPersonality(); }
  // White-positive change of ScorePassedPawns for both sides.
  eval_test::Delta Passed(const std::string& fen) {
    eval_test::SetUp(fen);
    eval_test::ComputePawnEntry();
    return eval_test::TermDelta([](SearchBlock* block) {
      ScorePassedPawns(block, black);
      ScorePassedPawns(block, white);
    });
  }
  // White-positive change of ScorePawnRaces with the given side to move.
  int Race(const std::string& fen, Color side) {
    eval_test::SetUp(fen);
    eval_test::ComputePawnEntry();
    return eval_test::TermDelta([side](SearchBlock* block) { ScorePawnRaces(block, side); }).eg;
  }
};

TEST_F(PassedPawnTest, PassedPawnCases) {
  struct Case {
    const char* fen;
    int mg, eg;
    const char* why;
  } cases[] = {
      // rank 6: 120/120, outside (no enemy pawn) 20/60, kings: 12 x (6 - 3) = 36
      {"8/8/4P3/8/4K3/8/8/4k3 w - - 0 1", 140, 216, "kings' distances to the square in front"},
      // an enemy knight in front: minus the blockading value of rank 6 (60/60)
      {"8/4n3/4P3/8/4K3/8/8/4k3 w - - 0 1", 80, 156, "blockaded by an enemy knight"},
      // an own knight in front does not blockade
      {"8/4N3/4P3/8/4K3/8/8/4k3 w - - 0 1", 140, 216, "own piece in front"},
      // two connected pawns on the sixth: each 120 + 12 (mg) and 120 + 36 (eg); outside 20/60;
      // and 12 x (6 - 3) each from the kings' distances to d7 and e7
      {"8/8/3PP3/8/4K3/8/8/4k3 w - - 0 1", 2 * 132 + 20, 2 * (120 + 36 + 36) + 60, "connected on the sixth"},
  };
  for (const Case& c : cases) {
    const eval_test::Delta d = Passed(c.fen);
    EXPECT_EQ(d.mg, c.mg) << c.why;
    EXPECT_EQ(d.eg, c.eg) << c.why;
    const eval_test::Delta mirrored = Passed(eval_test::MirrorFen(c.fen));
    EXPECT_EQ(mirrored.mg, -c.mg) << c.why << " (colours exchanged)";
    EXPECT_EQ(mirrored.eg, -c.eg) << c.why << " (colours exchanged)";
  }
}

TEST_F(PassedPawnTest, RaceCases) {
  struct Case {
    const char* fen;
    int white_to_move, black_to_move;
    const char* why;
  } cases[] = {
      {"8/3k4/8/4K3/4P3/8/8/8 w - - 0 1", 525, 0, "king in front: opposition decides"},
      {"8/3k4/1K6/P7/8/8/8/8 w - - 0 1", 525, 525, "rook pawn, king on the b-file nearer the corner"},
      {"8/3k4/2K5/P7/8/8/8/8 w - - 0 1", 0, 0, "rook pawn, king on another file, pawn caught"},
      {"k7/8/8/8/8/8/7P/K7 w - - 0 1", 525, 525, "h2 outside the king's square: 525 - 50 + 50"},
      {"7k/8/8/7p/P7/8/8/K7 w - - 0 1", 0, 0, "both unstoppable, same number of moves"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Race(c.fen, white), c.white_to_move) << c.why << " (White to move)";
    EXPECT_EQ(Race(c.fen, black), c.black_to_move) << c.why << " (Black to move)";
    const std::string mirrored = eval_test::MirrorFen(c.fen);
    EXPECT_EQ(Race(mirrored, black), -c.white_to_move) << c.why << " (colours exchanged)";
    EXPECT_EQ(Race(mirrored, white), -c.black_to_move) << c.why << " (colours exchanged)";
  }
}

TEST_F(PassedPawnTest, FasterPawnWinsTheRaceOnlyWhenTheOtherIsCaught) {
  // Black's king stands inside the a-pawn's square only when Black is to move.
  const char* fen = "8/8/8/8/8/6k1/P7/7K w - - 0 1";
  EXPECT_EQ(Race(fen, white), 525 - 10 * 5 + 50);
  EXPECT_EQ(Race(fen, black), 0);
}

}  // namespace
