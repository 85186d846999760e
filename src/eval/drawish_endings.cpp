// Endings that material alone misjudges: which side can still win, and the mating drive
// of the side that is ahead without pawns.
#include <cstdint>

#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

namespace {

inline Bitboard Bit(Square s) { return Bitboard{1} << s; }

// Indexed by the losing king's square: 200 in the corners, 100 in the centre. The table is
// symmetric, so neither colour needs a mirrored square.
constexpr int32_t lone_king_edge[64] = {
    200, 180, 160, 140, 140, 160, 180, 200,  //
    180, 160, 140, 120, 120, 140, 160, 180,  //
    160, 140, 120, 100, 100, 120, 140, 160,  //
    140, 120, 100, 100, 100, 100, 120, 140,  //
    140, 120, 100, 100, 100, 100, 120, 140,  //
    160, 140, 120, 100, 100, 120, 140, 160,  //
    180, 160, 140, 120, 120, 140, 160, 180,  //
    200, 180, 160, 140, 140, 160, 180, 200};

constexpr int Magnitude(int v) { return v < 0 ? -v : v; }
// The sum is zero on the a8-h1 diagonal and 7 in size at a1 and h8, so the value grows towards the
// dark corners. At a1 it is 30 + 70 = 100, capped at 99; at h1 it is 30.
constexpr int BnCornerDark(int s) {
  int v = 30 + 10 * Magnitude(7 - (s & 7) - (s >> 3));
  return v < 99 ? v : 99;
}
constexpr int BnCornerLight(int s) {
  int v = 30 + 10 * Magnitude((s & 7) - (s >> 3));
  return v < 99 ? v : 99;
}
static_assert(BnCornerDark(A1) == 99 && BnCornerDark(H8) == 99 && BnCornerDark(H1) == 30);
static_assert(BnCornerLight(H1) == 99 && BnCornerLight(A8) == 99 && BnCornerLight(A1) == 30);

inline bool IsDark(Square s) { return (dark_squares & Bit(s)) != 0; }

}  // namespace

// Returns 0 for two minor pieces against one, except two bishops against a knight, and for two
// knights against a bare king. Index 0 of the counts is the weight of the pieces without pawns, a
// minor piece being 3. The caller has already found that s has no pawns.
int CanWinPieceEnding(SearchBlock* block, Color s, Color o) {
  const auto& counts = block->position.material_counts;
  if (counts[s][0] == 6 && counts[o][0] == 3 && (counts[s][knight] || !counts[o][knight])) return 0;
  if (counts[s][0] == 6 && !counts[s][bishop] && counts[o][0] == 0 && counts[o][pawn] == 0) return 0;
  return 1;
}

// Expects s to have at least one pawn, all of them on the a and h files, and a piece weight of at
// most 3; with no a-pawn the code takes the h file for granted. The early returns settle the cases
// with a knight, pawns on both edges or a useful bishop. What remains is a race to one corner.
int CanWinRookPawnEnding(SearchBlock* block, Color s, Color o, Color side_to_move) {
  const Position& position = block->position;
  const auto& counts = position.material_counts;
  const Bitboard pawns = position.bitboards[s][pawn];
  const bool on_a = (pawns & file_mask[0]) != 0, on_h = (pawns & file_mask[7]) != 0;
  const int promotion_rank = s == white ? 7 : 0;
  if (counts[s][knight]) return 1;
  if (counts[s][0] == 0 && on_a && on_h) return 1;
  if (counts[s][bishop]) {
    if (counts[o][0]) return 1;
    const bool bishop_dark = IsDark(FindLowestBit(position.bitboards[s][bishop]));
    // A bishop helps only if it controls the promotion corner, so its square colour must match
    // that corner's.
    if (on_a && IsDark(SquareAt(promotion_rank, 0)) == bishop_dark) return 1;
    if (on_h && IsDark(SquareAt(promotion_rank, 7)) == bishop_dark) return 1;
  }
  if (on_a && on_h) return 1;
  const int file = on_a ? 0 : 7;
  const Square corner = SquareAt(promotion_rank, file);
  // Distances count moves still needed after the side to move has used its turn.
  const int defender = SquareDistance(position.king_square[o], corner) - (side_to_move == o ? 1 : 0);
  if (defender <= 1) return 0;
  const int attacker = SquareDistance(position.king_square[s], corner) - (side_to_move == s ? 1 : 0);
  const Bitboard on_file = pawns & file_mask[file];
  const Square front = s == white ? FindHighestBit(on_file) : FindLowestBit(on_file);
  const int pawn_ranks = (s == white ? 7 - RankOf(front) : RankOf(front)) - (side_to_move == s ? 1 : 0);
  // A draw needs both the attacking king and the front pawn to be too slow. With the defender 4
  // away and White to move, a pawn on a4 needs 3 more moves, 3 >= 3, and is too slow; one on a5
  // needs 2 and keeps the win open.
  if (attacker >= defender - 1 && pawn_ranks >= defender - 1) return 0;
  return 1;
}

void ScoreLoneKing(SearchBlock* block, Color s) {
  const Position& position = block->position;
  const Color e = s ^ 1;
  const Square enemy_king = position.king_square[e];
  int v;
  // With bishop and knight against a bare king, mate is forced in a corner of the bishop's colour,
  // so the general edge table would reward the wrong corners too.
  if (position.material_counts[e][0] == 0 && position.material_counts[s][0] == 6 &&
      position.material_counts[s][bishop] == 1) {
    const bool dark = IsDark(FindLowestBit(position.bitboards[s][bishop]));
    v = dark ? BnCornerDark(enemy_king) : BnCornerLight(enemy_king);
  } else {
    // King distance 3 is neutral: each step closer adds king_king_tropism and each step further
    // away takes it off.
    v = lone_king_edge[enemy_king] - king_king_tropism * (SquareDistance(position.king_square[s], enemy_king) - 3);
  }
  block->eval.eval_mg += s == white ? v : -v;
  block->eval.eval_eg += s == white ? v : -v;
}
