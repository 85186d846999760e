#include "tools/perft.h"

#include "board/board.h"
#include "board/make_move.h"

uint64_t perft_count = 0;

void CountPerftLeaves(SearchBlock* block, int ply, int depth, Color side) {
  MoveWord* pool = block->moves.move_pool;
  const int start = block->moves.move_list_end[ply - 1];
  // Never run the pool past its end; a position this deep cannot be counted in any case.
  if (start > kMovePoolSize - kMaxMovesPerPosition) return;
  MoveWord* first = pool + start;
  MoveWord* end = CollectCaptures(block, ply, side, first);
  for (MoveWord* m = first; m < end; m++)
    if (MoveCaptured(*m) == king) return;  // the previous move left its king in check
  end = CollectQuietMoves(block, ply, side, end);
  block->moves.move_list_end[ply] = static_cast<int>(end - pool);
  const Color other = side ^ 1;
  for (MoveWord* m = first; m < end; m++) {
    ApplyMoveInline(block, ply, *m, side);
    if (depth > 1) {
      CountPerftLeaves(block, ply + 1, depth - 1, other);
    } else if (!IsSquareAttacked(block, block->position.king_square[side], other)) {
      perft_count++;
    }
    RetractMoveInline(block, ply, *m, side);
  }
}

uint64_t CountMovePaths(SearchBlock* block, Color side, int depth) {
  block->plies.ply_state[1] = block->plies.ply_state[0];
  block->moves.move_list_end[0] = 0;
  perft_count = 0;
  CountPerftLeaves(block, 1, depth, side);
  return perft_count;
}
