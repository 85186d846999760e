// Development: the middlegame price of an uncastled king and of undeveloped knights.
#include <cstdint>

#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

namespace {

// Squares are given as White sees them; ^ 56 mirrors the rank for Black, so D4 is looked up as D5.
inline bool Holds(const Position& position, Color s, PieceType type, Square white_view) {
  const Square q = s == white ? white_view : white_view ^ 56;
  return position.board[q] == CodeOf(s, type);
}

}  // namespace

void ScoreDevelopment(SearchBlock* block, int ply, Color s) {
  const Position& position = block->position;
  int t = 0;
  if (Holds(position, s, pawn, D4) && Holds(position, s, pawn, C2) && !Holds(position, s, pawn, E4) &&
      (Holds(position, s, knight, C3) || Holds(position, s, bishop, C3)))
    t -= development_thematic;
  // Only rights held at ply 1, the root of the search, are priced. Unchanged rights cost the plain
  // uncastled price, losing all of them the full losing price, and losing some of them half. A
  // negative status costs nothing here. An enemy queen on the board triples the losing price.
  const int at_root = block->plies.ply_state[1].castle_status[s];
  if (at_root > 0) {
    const int now = block->plies.ply_state[ply].castle_status[s];
    const int weight = position.bitboards[s ^ 1][queen] ? 3 : 1;
    if (now == at_root)
      t -= development_not_castled;
    else if (now == 0)
      t -= development_losing_castle * weight;
    else if (now > 0)
      t -= development_losing_castle * weight / 2;
  }
  if (Holds(position, s, knight, B1) && Holds(position, s, rook, A1)) t -= 12;
  if (Holds(position, s, knight, G1) && Holds(position, s, rook, H1)) t -= 12;
  // Only the middlegame accumulator moves, so Blend fades this term out with the material.
  block->eval.eval_mg += s == white ? t : -t;
}
