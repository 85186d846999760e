/*
 * Checks that the toolkit's constant tables agree with each other and that its set-up ends at the
 * start position. The board is held both as 64 squares and as a larger mailbox with a margin, and
 * the tests tie the two numberings together.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/epd_kit.h"

namespace {

TEST(ToolkitTables, MailboxHoldsTheBoardInItsMiddle) {
  int on_board = 0, off_board = 0;
  for (int16_t cell : kit_mailbox) (cell == kEmptySquare ? on_board : off_board) += 1;
  EXPECT_EQ(on_board, 64);
  EXPECT_EQ(off_board, 192);
  EXPECT_EQ(EPDSquareCell(kA1), 68);
  // Both corners fit 68 + 16 * rank + file, counted from 0: h8 is 68 + 112 + 7 = 187.
  EXPECT_EQ(EPDSquareCell(kH8), 187);
}

TEST(ToolkitTables, BoardAndMailboxStepsMoveAlike) {
  for (int square = 0; square < 64; ++square) {
    for (int step = 0; step < kStepCount; ++step) {
      const int cell = EPDSquareCell(square) + kit_mailbox_steps[step];
      ASSERT_GE(cell, 0);
      ASSERT_LT(cell, kMailboxCells);
      // The mailbox has to be asked first, because a 64-square index can run over the edge of a
      // rank and still name a square.
      if (kit_mailbox[cell] == kOffBoard) continue;
      EXPECT_EQ(cell, EPDSquareCell(square + kit_board_steps[step])) << square << " step " << step;
    }
  }
}

TEST(ToolkitTables, CodeMaps) {
  EXPECT_EQ(kit_code_to_piece[9], kRookKind);
  EXPECT_EQ(kit_code_to_color[9], kKitBlack);
  // Empty and off-board cells get the values 2 and 3 in place of a side.
  EXPECT_EQ(kit_code_to_color[kEmptySquare], 2);
  EXPECT_EQ(kit_code_to_piece[kEmptySquare], kEmptyKind);
  EXPECT_EQ(kit_code_to_color[kOffBoard], 3);
  EXPECT_EQ(kit_code_to_piece[kOffBoard], kOffBoardKind);
  EXPECT_EQ(kit_color_piece_to_code[kKitBlack][kKingKind], kBlackKing);
  EXPECT_EQ(kit_promotion_piece[kPromoteQueen], kQueenKind);
}

TEST(ToolkitTables, OpcodesAreInAscendingByteOrder) {
  // The strict comparison rules out duplicate names as well.
  for (int i = 1; i < kOpcodeCount; ++i)
    EXPECT_LT(std::strcmp(kit_opcode_names[i - 1], kit_opcode_names[i]), 0) << kit_opcode_names[i];
  EXPECT_STREQ(kit_opcode_names[kOpRefcom], "refcom");
  EXPECT_STREQ(kit_opcode_names[32], "refcom");
}

TEST(ToolkitTables, SetUpLeavesTheStartPositionWithItsMoves) {
  test_support::PrepareKit();
  EXPECT_EQ(kit.position.play_depth, 0);
  // Sixteen pawn moves and four knight moves.
  EXPECT_EQ(EPDMoveCount(), 20);
  EXPECT_EQ(test_support::KitText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

}  // namespace
