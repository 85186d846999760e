/*
 * Compares the text drawings of boards, bitboards and moves with exact expected strings. DrawBoard
 * writes to a stream it is given, so it is captured in memory; DrawBitboardPair and DumpMove write
 * to standard output and go through OutputOf. The start position is built in the shared root
 * block, while the other boards are plain local Position values.
 */
#include <gtest/gtest.h>
#include "support/captured_stdout.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/board.h"
#include "search/records.h"
#include "driver/state.h"
#include "notation/display.h"
#include "notation/emit.h"

namespace {

// The stream must be closed before buffer and size are read, since open_memstream brings them up
// to date only on a flush or close. The buffer is then owned by the caller, hence the free after
// the copy.
std::string DrawToText(const Position& position) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  DrawBoard(stream, position);
  fclose(stream);
  std::string text(buffer, size);
  free(buffer);
  return text;
}

const char kFrame[] = "       +---+---+---+---+---+---+---+---+\n";
const char kFooter[] = "         a   b   c   d   e   f   g   h\n\n";

TEST(DrawBoard, StartPosition) {
  InitializeBoardTables();
  game.initial_fen[0] = '\0';
  SetUpStandardArray(RootBlock());
  std::string expected = std::string("\n") + kFrame;
  const char* ranks[8] = {
      "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n", "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n",
      "    6  |   | . |   | . |   | . |   | . |\n", "    5  | . |   | . |   | . |   | . |   |\n",
      "    4  |   | . |   | . |   | . |   | . |\n", "    3  | . |   | . |   | . |   | . |   |\n",
      "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n", "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n",
  };
  for (const char* rank : ranks) expected += std::string(rank) + kFrame;
  expected += kFooter;
  EXPECT_EQ(DrawToText(RootBlock()->position), expected);
}

// The diagram shows whatever the board holds, with a1 and h8 dark.
TEST(DrawBoard, EmptyAndImpossibleBoards) {
  Position empty{};
  const std::string text = DrawToText(empty);
  EXPECT_NE(text.find("    8  |   | . |   | . |   | . |   | . |\n"), std::string::npos);
  EXPECT_NE(text.find("    1  | . |   | . |   | . |   | . |   |\n"), std::string::npos);
  // One leading newline, then 9 frame lines and 8 rank lines of 41 characters each, then a footer
  // of 40 with its two newlines.
  EXPECT_EQ(text.size(), 1 + 17 * 41 + 40u);

  // Only board[] is filled in and the rest of Position stays zero, so the pieces must be drawn
  // from that array alone. The queen on h8 also shows that a piece replaces the dot of a dark
  // square.
  Position odd{};
  for (Square s = A1; s <= H1; s++) odd.board[s] = CodeOf(black, king);
  odd.board[H8] = CodeOf(white, queen);
  const std::string odd_text = DrawToText(odd);
  EXPECT_NE(odd_text.find("    1  |<K>|<K>|<K>|<K>|<K>|<K>|<K>|<K>|\n"), std::string::npos);
  EXPECT_NE(odd_text.find("    8  |   | . |   | . |   | . |   |-Q-|\n"), std::string::npos);
}

TEST(DrawBitboardPair, CellsRunFromFileHToFileA) {
  struct Case {
    Bitboard left, right;
    std::string expected;
  } cases[] = {
      {0, 0, ""},
      {Bitboard{1} << A1, Bitboard{1} << H8, ""},
  };
  const std::string empty_line = "- - - - - - - -     - - - - - - - - \n";
  for (int i = 0; i < 8; i++) cases[0].expected += empty_line;
  // Ranks run from 8 down to 1 and files from h to a, so h8 is the first cell of the first line
  // and a1 the last cell of the last line.
  cases[1].expected = "- - - - - - - -     X - - - - - - - \n";
  for (int i = 0; i < 6; i++) cases[1].expected += empty_line;
  cases[1].expected += "- - - - - - - X     - - - - - - - - \n";
  for (const Case& c : cases) {
    EXPECT_EQ(test_support::OutputOf([&] { DrawBitboardPair(c.left, c.right); }), c.expected);
  }
  const std::string text = test_support::OutputOf([] { DrawBitboardPair(~Bitboard{0}, Bitboard{1} << G2); });
  EXPECT_EQ(text.substr(6 * 37, 37), "X X X X X X X X     - X - - - - - - \n");
}

TEST(DumpMove, FieldsAsDecimalNumbers) {
  const uint32_t kept = verbosity_mask;
  // Squares count along the ranks from a1 = 0, so g7 is 6 * 8 + 6 = 54 and h8 is 63. Pieces print
  // as their codes, with 0 for no capture or promotion.
  struct Case {
    MoveWord move;
    const char* expected;
  } cases[] = {
      {0, "move=  piece=0, from=0, to=0, captured=0, promote=0\n"},
      {MakeMoveWord(G7, H8, pawn, rook, queen), "move=  piece=1, from=54, to=63, captured=4, promote=5\n"},
      {MakeMoveWord(E1, G1, king), "move=  piece=6, from=4, to=6, captured=0, promote=0\n"},
  };
  // The dump has to come out the same under each of these masks. The mask is a global shared with
  // other tests, so the value kept above is put back at the end.
  for (uint32_t mask : {0xCFFu, 0x001u, 0xC00u}) {
    verbosity_mask = mask;
    for (const Case& c : cases) {
      EXPECT_EQ(test_support::OutputOf([&] { DumpMove("move=", c.move); }), c.expected) << mask;
    }
  }
  verbosity_mask = kept;
}

}  // namespace
