/*
 * Puts hand-picked positions into the root search block and compares the answers of the board
 * queries with known results: the gain of an exchange on one square, pins and attacked squares,
 * and whether a move word fits the position. A FEN set-up returns the side to move, which the
 * table-driven tests pass on to the query. The block is shared and each set-up replaces the
 * position in it, so an expectation holds only for the set-up just before it.
 */
#include <gtest/gtest.h>

#include "support/position.h"
#include "support/board_fixture.h"

namespace {


class Attacks : public ::testing::Test {
 protected:
  void SetUp() override {
    InitializeBoardTables();
    block = RootBlock();
  }
  SearchBlock* block = nullptr;
};

TEST_F(Attacks, StaticExchange) {
  struct Case {
    const char* name;
    const char* fen;
    Square from, to;
    // Gain for the side that moves first, with a pawn at 100, a knight at 300, a rook at 500 and a
    // queen at 900. Pawn takes a knight defended by a pawn gives 300 - 100 = 200; queen takes a
    // defended pawn gives 100 - 900 = -800. A pawn reaching the eighth rank still counts as a
    // pawn: it takes the rook on a8, is retaken by the queen, and the result is 500 - 100 = 400.
    int expected;
  } cases[] = {
      {"pawn takes defended knight", "4k3/8/2p5/3n4/4P3/8/8/4K3 w - -", E4, D5, 200},
      {"pawn takes undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - -", E4, D5, 300},
      {"queen takes pawn defended by pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - -", D1, D5, -800},
      {"rook x-ray behind rook", "r3k3/r7/8/8/8/8/R7/R3K3 w - -", A2, A7, 500},
      {"king does not recapture into attack", "4k3/3n4/8/8/8/8/3R4/3QK3 w - -", D2, D7, 300},
      {"king recaptures a lone attacker", "4k3/3n4/8/8/8/8/3R4/4K3 w - -", D2, D7, -200},
      {"pawn takes rook on the promotion square", "r2qk3/1P6/8/8/8/8/8/4K3 w - -", B7, A8, 400},
      {"promotion push onto an attacked square", "r3k3/1P6/8/8/8/8/8/4K3 w - -", B7, B8, -100},
      {"bishop behind pawn joins the exchange", "4k3/8/4p3/3p4/4P3/5B2/8/4K3 w - -", E4, D5, 100},
      {"black captures, white recaptures", "4k3/8/8/3r4/8/8/3R4/3RK3 b - -", D5, D2, 0},
  };
  for (const auto& c : cases) {
    Color side = test_support::SetUpFen(c.fen, block);
    EXPECT_EQ(ComputeStaticExchange(block, c.from, c.to, side), c.expected) << c.name;
  }
}

TEST_F(Attacks, PinsAndAttackedSquares) {
  test_support::SetUpFen("4r1k1/8/8/8/8/1N2P3/4N3/4K3 w - -", block);
  EXPECT_EQ(IsPinnedToKing(block, white, E3), 0) << "a second man stands between";
  EXPECT_EQ(IsPinnedToKing(block, white, E2), 0) << "its neighbour blocks the rook";
  EXPECT_EQ(IsPinnedToKing(block, white, B3), 0) << "no line to the king";
  // Without the pawn on e3 the knight on e2 is the only man between the king and the rook on e8,
  // so the same square is now pinned.
  test_support::SetUpFen("4r1k1/8/8/8/8/1N6/4N3/4K3 w - -", block);
  EXPECT_EQ(IsPinnedToKing(block, white, E2), 1);
  // Squares on the e-file are 8 apart (e1 is 4, e2 is 12), and with 8 the rook's pin is found; 9
  // is the step of a diagonal, on which nothing pins.
  EXPECT_EQ(IsPinnedOnLine(block, white, E2, 8, black), 1);
  EXPECT_EQ(IsPinnedOnLine(block, white, E2, 9, black), 0);
  test_support::SetUpFen("6k1/8/8/b7/8/8/3P4/4K3 w - -", block);
  EXPECT_EQ(IsPinnedToKing(block, white, D2), 1) << "diagonal pin by a bishop";
  test_support::SetUpFen("6k1/8/8/r7/8/8/3P4/4K3 w - -", block);
  EXPECT_EQ(IsPinnedToKing(block, white, D2), 0) << "a rook does not pin along a diagonal";
  test_support::SetUpFen("6k1/8/8/8/8/8/8/r2NK3 w - -", block);
  EXPECT_EQ(IsPinnedToKing(block, white, D1), 1) << "rank pin";

  test_support::SetUpFen("4k3/8/8/8/8/8/8/4K2r w - -", block);
  EXPECT_EQ(IsSquareAttacked(block, E1, black), 1);
  EXPECT_EQ(IsSquareAttacked(block, E2, black), 0);
  EXPECT_EQ(IsSquareAttacked(block, D2, white), 1);
  // A pawn attacks diagonally forward: the one on d4 hits e3, but neither d3, where it could only
  // push, nor e5 behind it.
  test_support::SetUpFen("4k3/8/8/8/3p4/8/8/4K3 w - -", block);
  EXPECT_EQ(IsSquareAttacked(block, E3, black), 1);
  EXPECT_EQ(IsSquareAttacked(block, D3, black), 0);
  EXPECT_EQ(IsSquareAttacked(block, E5, black), 0);
}

TEST_F(Attacks, VerifyStoredMove) {
  struct Case {
    const char* name;
    const char* fen;
    MoveWord move;
    // 1 when the move can be played in the position, 0 when not. The captured man in the word must
    // match what stands on the target: with a knight on d1, a word that names a bishop fails. En
    // passant is different because d6 is empty, so there the target field of the FEN decides.
    int expected;
  } cases[] = {
      {"quiet pawn push", "4k3/8/8/8/8/8/4P3/4K3 w - -", MakeMoveWord(E2, E3, pawn), 1},
      {"double step", "4k3/8/8/8/8/8/4P3/4K3 w - -", MakeMoveWord(E2, E4, pawn), 1},
      {"double step over a man", "4k3/8/8/8/8/4n3/4P3/4K3 w - -", MakeMoveWord(E2, E4, pawn), 0},
      {"rook along an open file", "4k3/8/8/8/8/8/8/R2nK3 w - -", MakeMoveWord(A1, A8, rook), 1},
      {"rook through a man", "4k3/8/8/8/8/8/8/R2nK3 w - -", MakeMoveWord(A1, E1, rook, king), 0},
      {"capture of a changed target", "4k3/8/8/8/8/8/8/R2nK3 w - -", MakeMoveWord(A1, D1, rook, bishop), 0},
      {"capture of the right target", "4k3/8/8/8/8/8/8/R2nK3 w - -", MakeMoveWord(A1, D1, rook, knight), 1},
      {"capture of nothing", "4k3/8/8/8/8/8/8/R3K3 w - -", MakeMoveWord(A1, D1, rook, knight), 0},
      {"onto the mover's own man", "4k3/8/8/8/8/8/8/R2NK3 w - -", MakeMoveWord(A1, D1, rook), 0},
      {"knight onto own man", "4k3/8/8/8/8/2P5/8/1N2K3 w - -", MakeMoveWord(B1, C3, knight), 0},
      {"wrong piece on from", "4k3/8/8/8/8/8/8/R3K3 w - -", MakeMoveWord(A1, A5, queen), 0},
      {"null word", "4k3/8/8/8/8/8/8/4K3 w - -", 0, 0},
      {"castling with rights", "4k3/8/8/8/8/8/8/4K2R w K -", MakeMoveWord(E1, G1, king), 1},
      {"castling with the king away from home", "4k3/8/8/8/8/8/8/3K3R w K -", MakeMoveWord(E1, G1, king), 0},
      {"castling after the right was lost", "4k3/8/8/8/8/8/8/4K2R w - -", MakeMoveWord(E1, G1, king), 0},
      {"castling across an attacked square", "4kr2/8/8/8/8/8/8/4K2R w K -", MakeMoveWord(E1, G1, king), 0},
      {"en passant with the target", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", MakeMoveWord(E5, D6, pawn, pawn), 1},
      {"en passant without the target", "4k3/8/8/3pP3/8/8/8/4K3 w - -", MakeMoveWord(E5, D6, pawn, pawn), 0},
      {"king capture is never stored", "8/8/8/8/8/8/3k4/4K3 w - -", MakeMoveWord(E1, D2, king, king), 0},
  };
  for (const auto& c : cases) {
    // Some of the positions are ones a game cannot reach.
    Color side = test_support::SetUpFen(c.fen, block, test_support::FenChecks::kUnchecked);
    EXPECT_EQ(VerifyStoredMove(block, 0, side, c.move), c.expected) << c.name;
  }
}

}  // namespace
