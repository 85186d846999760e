// Legal moves outside the search: every test makes its move on the scratch ply.
#include "board/board.h"

// The state is copied first because ApplyMove builds entry kScratchPly + 1 from entry kScratchPly.
// The board itself does change, so each call must be paired with RetractScratchMove for the same
// move and side.
void MakeScratchMove(SearchBlock* block, int ply, MoveWord move, Color side) {
  block->plies.ply_state[kScratchPly] = block->plies.ply_state[ply];
  ApplyMove(block, kScratchPly, move, side);
}

void RetractScratchMove(SearchBlock* block, MoveWord move, Color side) { RetractMove(block, kScratchPly, move, side); }

bool LeavesKingSafe(SearchBlock* block, int ply, MoveWord move, Color side) {
  MakeScratchMove(block, ply, move, side);
  const bool safe = !IsInCheck(block, side);
  RetractScratchMove(block, move, side);
  return safe;
}

MoveWord* CollectLegalMoves(SearchBlock* block, int ply, Color side, MoveWord* list) {
  block->plies.ply_state[kScratchPly] = block->plies.ply_state[ply];
  MoveWord* end = CollectQuietMoves(block, kScratchPly, side, CollectCaptures(block, kScratchPly, side, list));
  // The list is filtered in place, which works because kept never gets ahead of move.
  MoveWord* kept = list;
  for (MoveWord* move = list; move < end; move++)
    if (LeavesKingSafe(block, ply, *move, side)) *kept++ = *move;
  return kept;
}

// The move must first turn up in the generated list, since ApplyMove toggles bits without checking
// that the move fits the board.
int VerifyPvMove(SearchBlock* block, int ply, Color side, MoveWord move) {
  if (!move) return 0;
  block->plies.ply_state[kScratchPly] = block->plies.ply_state[ply];
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = CollectQuietMoves(block, kScratchPly, side, CollectCaptures(block, kScratchPly, side, list));
  for (MoveWord* m = list; m < end; m++)
    if (*m == move) return LeavesKingSafe(block, ply, move, side) ? 1 : 0;
  return 0;
}

int CheckMadeByMove(SearchBlock* block, int ply, MoveWord move, Color side) {
  MakeScratchMove(block, ply, move, side);
  int check = 0;
  const Color enemy = side ^ 1;
  if (IsInCheck(block, enemy)) {
    MoveWord replies[kMaxMovesPerPosition];
    // The enemy's state after the move is in entry kScratchPly + 1. An unchanged list pointer
    // means no evasion exists, so 2 is mate and 1 a plain check.
    check = CollectEvasions(block, kScratchPly + 1, enemy, replies) == replies ? 2 : 1;
  }
  RetractScratchMove(block, move, side);
  return check;
}
