#include "tools/perft.h"

#include "board/board.h"
#include "board/make_move.h"

uint64_t perft_count = 0;

namespace {

// The counter made once for each side to move, as make and take back are.
template <Color side>
void CountLeavesOf(SearchBlock* block, int ply, int depth) {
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
  constexpr Color other = side ^ 1;
  uint64_t leaves = 0;
  for (MoveWord* m = first; m < end; m++) {
    ApplyMoveOf<side>(block, ply, *m);
    if (depth > 1) {
      CountLeavesOf<other>(block, ply + 1, depth - 1);
    } else if (!IsSquareAttacked(block, block->position.king_square[side], other)) {
      leaves++;
    }
    RetractMoveOf<side>(block, ply, *m);
  }
  perft_count += leaves;
}

}  // namespace

void CountPerftLeaves(SearchBlock* block, int ply, int depth, Color side) {
  if (side == white) CountLeavesOf<white>(block, ply, depth);
  else CountLeavesOf<black>(block, ply, depth);
}

uint64_t CountMovePaths(SearchBlock* block, Color side, int depth) {
  block->plies.ply_state[1] = block->plies.ply_state[0];
  block->moves.move_list_end[0] = 0;
  perft_count = 0;
  CountPerftLeaves(block, 1, depth, side);
  return perft_count;
}
