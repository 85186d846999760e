/*
 * Plays short games from a set position and checks, word for word, which draw claims the driver
 * prints after each move. A table of cases runs through one helper that resets the global game,
 * applies each move and captures the claim text. The board, the ply-0 state and the draw values
 * are shared globals, so they are set before the first move. Another test makes the claim at a
 * deeper ply, and the last one pins the byte layout of the history slots.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "driver/main_loop.h"
#include "driver/state.h"
#include "notation/movetext.h"
#include "support/fen_setup.h"

namespace {

struct ClaimCase {
  const char* name;
  const char* fen;  // nullptr: the standard start position
  // Reversible half-moves already counted before the first move. It is narrowed to uint8_t, so it
  // must stay below 256.
  int rule50_before;
  // The helper sets both sides' draw value to 0, so 0 here lets a claim through and 50 suppresses
  // one the material would allow.
  int engine_move_value;
  std::vector<const char*> moves;  // played as game moves, claims tested after each
  std::string claims;              // everything the claims printed
};

std::string PlayAndClaim(const ClaimCase& c) {
  ResetGameForTest();
  SearchBlock* root = RootBlock();
  if (c.fen) SetBoardQuietly(c.fen);
  root->ply_state[0].rule50_count = static_cast<uint8_t>(c.rule50_before);
  game.engine_move_value = c.engine_move_value;
  side_draw_value[black] = side_draw_value[white] = 0;
  std::string printed;
  for (const char* text : c.moves) {
    // The parser is handed a writable copy rather than the literal itself.
    char move_text[16];
    std::snprintf(move_text, sizeof move_text, "%s", text);
    Color side = game.side_to_move;
    MoveWord move = ParseMoveText(root, move_text, 0, side, 1, 0);
    EXPECT_NE(move, 0u) << c.name << ": " << text;
    ApplyGameMove(root, move, side);
    testing::internal::CaptureStdout();
    MakeDrawClaims(root, 0, side, "");
    printed += testing::internal::GetCapturedStdout();
    // The turn is flipped here so that the next text is parsed for the other side.
    game.side_to_move = side ^ 1;
  }
  return printed;
}

TEST(DrawClaims, ClaimAfterTheMoveThatBringsTheDrawAbout) {
  const char* const knights_out_and_back[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  std::vector<const char*> two_cycles, three_cycles;
  for (int i = 0; i < 2; ++i) two_cycles.insert(two_cycles.end(), knights_out_and_back, knights_out_and_back + 4);
  three_cycles = two_cycles;
  three_cycles.insert(three_cycles.end(), knights_out_and_back, knights_out_and_back + 4);
  const std::string repetition = "I claim a draw by 3-fold repetition.\n";
  const std::string fifty = "I claim a draw by the 50 move rule.\n";
  const std::string material = "I claim a draw due to insufficient material.\n";

  // In the case that starts at 92, eight reversible half-moves bring the count to 92 + 8 = 100 on
  // the very move that repeats the start position for the third time, so the two claims compete
  // and one line must win.
  const ClaimCase cases[] = {
      {"third occurrence", nullptr, 0, 0, two_cycles, repetition},
      // Every position of the cycle reaches its third occurrence in turn, but the claim is made
      // once; the start position's fourth occurrence claims nothing either.
      {"a claim made is not repeated", nullptr, 0, 0, three_cycles, repetition},
      {"the 100th reversible half-move", "4k3/8/8/8/8/8/8/R3K3 w - -", 99, 0, {"Ra2"}, fifty},
      {"98 half-moves before: not yet", "4k3/8/8/8/8/8/8/R3K3 w - -", 98, 0, {"Ra2"}, ""},
      {"a capture restarts the count", "4k3/8/8/8/8/8/r7/R3K3 w - -", 99, 0, {"Rxa2"}, ""},
      {"50 moves and a third occurrence at once give the 50-move claim alone", "4k3/8/8/8/8/8/8/R3K3 w - -", 92, 0,
       {"Ra2", "Kd8", "Ra1", "Ke8", "Ra2", "Kd8", "Ra1", "Ke8"}, fifty},
      {"two knights against a bare king", "4k3/8/8/8/8/8/8/4K1NN w - -", 0, 0, {"Kd1"}, material},
      {"knight against bishop", "4kb2/8/8/8/8/8/8/4K1N1 w - -", 0, 0, {"Kd1"}, material},
      {"bishop against a bare king, Black moving", "4k3/8/8/8/8/8/8/2b1K3 b - -", 0, 0, {"Kd8"}, material},
      {"two knights against a knight", "4kn2/8/8/8/8/8/8/4K1NN w - -", 0, 0, {"Kd1"}, material},
      {"rook against a bare king", "4k3/8/8/8/8/8/8/4K2R w - -", 0, 0, {"Kd1"}, ""},
      {"bishop and knight against a bare king", "4k3/8/8/8/8/8/8/4KBN1 w - -", 0, 0, {"Kd1"}, ""},
      {"a pawn on the board", "4k3/p7/8/8/8/8/8/4K1N1 w - -", 0, 0, {"Kd1"}, ""},
      {"the engine's value is no draw value", "4k3/8/8/8/8/8/8/4K1NN w - -", 0, 50, {"Kd1"}, ""},
  };
  for (const ClaimCase& c : cases) EXPECT_EQ(PlayAndClaim(c), c.claims) << c.name;
}

TEST(DrawClaims, AfterTheEngineMoveTheClaimNamesIt) {
  ResetGameForTest();
  SetBoardQuietly("4k3/8/8/8/8/8/8/4K1N1 w - -");
  SearchBlock* root = RootBlock();
  char text[] = "Nf3";
  MoveWord move = ParseMoveText(root, text, 0, white, 1, 0);
  // Ply 65 needs a copy of the root state before the move is applied there. The claim then looks
  // at ply 66, the position after the move.
  root->ply_state[65] = root->ply_state[0];
  ApplyMove(root, 65, move, white);
  testing::internal::CaptureStdout();
  MakeDrawClaims(root, 66, white, " after my move");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "I claim a draw due to insufficient material after my move.\n");
  RetractMove(root, 65, move, white);
}

// One full move takes twenty bytes, so Black's second move lies at 20 + 10 = 30.
TEST(GameHistoryOffset, WhiteBeforeBlackInTenByteSlots) {
  EXPECT_EQ(GameHistoryOffset(1, white), 0);
  EXPECT_EQ(GameHistoryOffset(1, black), 10);
  EXPECT_EQ(GameHistoryOffset(2, white), 20);
  EXPECT_EQ(GameHistoryOffset(2, black), 30);
}

}  // namespace
