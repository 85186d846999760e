/*
 * Draws positions and square sets as text and prints the fields of a move word. The board diagram
 * is prepared in a table of 64 cells and then written from rank 8 down, to whichever stream the
 * caller gives. The other two displays write at once, one through printf and one through the
 * message routine.
 */
#include "notation/display.h"

#include "notation/emit.h"

const char* const BoardCells[14] = {"<K>", "<Q>", "<R>", "<B>", "<N>", "<P>", "   ",
                                    "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-", " . "};

namespace {
const char* const kFrameLine = "       +---+---+---+---+---+---+---+---+\n";
}

void DrawBoard(FILE* stream, const Position& position) {
  const char* cells[64];
  for (Square s = 0; s < 64; s++) {
    const int code = position.board[s];
    // Codes run from -6 to 6, so adding 6 gives the index: -6 picks "<K>" and 6 picks "-K-". Code
    // 0 is handled apart because an empty cell depends on the square's colour: equal parity of
    // rank and file, as on a1, is dark.
    if (code != 0)
      cells[s] = BoardCells[code + 6];
    else
      cells[s] = ((RankOf(s) & 1) == (FileOf(s) & 1)) ? BoardCells[13] : BoardCells[6];
  }
  fprintf(stream, "\n%s", kFrameLine);
  for (int rank = 7; rank >= 0; rank--) {
    fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; file++) fprintf(stream, "|%s", cells[SquareAt(rank, file)]);
    fprintf(stream, "|\n%s", kFrameLine);
  }
  fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
}

void DrawBitboardPair(Bitboard left, Bitboard right) {
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 7; file >= 0; file--) printf("%s", (left >> SquareAt(rank, file)) & 1 ? "X " : "- ");
    printf("    ");
    for (int file = 7; file >= 0; file--) printf("%s", (right >> SquareAt(rank, file)) & 1 ? "X " : "- ");
    printf("\n");
  }
}

void DumpMove(const char* label, MoveWord move) {
  EmitText(MessageAlways, "%s  piece=%d, from=%d, to=%d, captured=%d, promote=%d\n", label, MovePiece(move), MoveFrom(move),
           MoveTo(move), MoveCaptured(move), MovePromote(move));
}
