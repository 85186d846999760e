/*
 * Tries the side's generated moves at ply 1, captures before quiet moves, and keeps the first that
 * leaves its own king out of check.
 */
#include "driver/engine_move_placeholder.h"

#include "board/board.h"

int ChooseEngineMovePlaceholder(SearchBlock* root, Color side) {
  PrincipalVariation& line = root->variations[0];
  line.pathl = 0;
  line.path_iteration = 0;
  line.path_origin = 0;
  // Moves are generated and made at ply 1, so that ply needs the root's state first.
  root->ply_state[1] = root->ply_state[0];
  MoveWord* list = root->move_pool;
  MoveWord* end = CollectCaptures(root, 1, side, list);
  end = CollectQuietMoves(root, 1, side, end);
  for (MoveWord* move = list; move < end; ++move) {
    ApplyMove(root, 1, *move, side);
    bool legal = !IsInCheck(root, side);
    RetractMove(root, 1, *move, side);
    if (legal) {
      line.line_moves[1] = *move;
      line.pathl = 1;
      line.path_iteration = 1;
      return 0;
    }
  }
  return IsInCheck(root, side) ? -(MateValue - 1) : 0;
}
