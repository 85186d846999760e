// Knights, bishops, rooks and queens: placement, outposts, trapped pieces, files, mobility,
// and their share of the attack on the enemy king.
#include <cstdint>

#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

namespace {

inline Bitboard Bit(Square s) { return Bitboard{1} << s; }

constexpr int RingOf(int s) {
  int f = s & 7, r = s >> 3;
  int d = f < 7 - f ? f : 7 - f;
  int e = r < 7 - r ? r : 7 - r;
  return d < e ? d : e;
}
constexpr Bitboard RingMask(int ring) {
  Bitboard set = 0;
  for (int s = 0; s < 64; s++)
    if (RingOf(s) == ring) set |= Bitboard{1} << s;
  return set;
}
constexpr Bitboard FilePairMask(int pair) {
  Bitboard set = 0;
  for (int s = 0; s < 64; s++) {
    int f = s & 7;
    if ((f < 7 - f ? f : 7 - f) == pair) set |= Bitboard{1} << s;
  }
  return set;
}
// Edge, second ring, third ring, centre.
constexpr Bitboard ring_regions[4] = {RingMask(0), RingMask(1), RingMask(2), RingMask(3)};
// Files a+h, b+g, c+f, d+e.
constexpr Bitboard file_pair_regions[4] = {FilePairMask(0), FilePairMask(1), FilePairMask(2), FilePairMask(3)};

// White's half by rank 1 first; Black's is the same board seen from Black's side.
constexpr int32_t kBishopOutpostWhite[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 2, 2, 2, 2, 1, 0,  //
    0, 3, 5, 5, 5, 5, 3, 0,  //
    0, 1, 3, 3, 3, 3, 1, 0,  //
    0, 0, 1, 1, 1, 1, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0};
constexpr int32_t BishopOutpost(Color s, Square q) { return kBishopOutpostWhite[s == white ? q : q ^ 56]; }

constexpr int32_t queen_defence[8] = {2, 2, 2, 1, 0, 0, -1, -1};

inline int Mobility(Bitboard reach, const Bitboard (&regions)[4], const int32_t* weights, int base) {
  int total = base;
  for (int k = 0; k < 4; k++) total += CountSquares(reach & regions[k]) * weights[k];
  return total;
}

inline void AddForSide(int32_t& accumulator, Color s, int value) { accumulator += s == white ? value : -value; }

// Outpost bonus of a minor piece of side s on q with table value h.
inline int OutpostBonus(const Position& position, Color s, Square q, int h) {
  const Color e = s ^ 1;
  if (h == 0 || (pawn_attack_spans[e][q] & position.bitboards[e][pawn])) return 0;
  int bonus = h;
  if (pawn_attacks[e][q] & position.bitboards[s][pawn]) {
    bonus += h / 2;
    const Bitboard same_colour = (dark_squares & Bit(q)) ? dark_squares : ~dark_squares;
    if (!position.bitboards[e][knight] && !(position.bitboards[e][bishop] & same_colour)) bonus += h;
  }
  return bonus;
}

// 1 when the slider's reach touches a square next to the enemy king, else its distance.
inline int SliderTropismIndex(Bitboard reach, Square q, Square enemy_king) {
  return (reach & king_attacks[enemy_king]) ? 1 : SquareDistance(q, enemy_king);
}

}  // namespace

void ScoreKnights(SearchBlock* block, Color s) {
  const Position& position = block->position;
  const Square enemy_king = position.king_square[s ^ 1];
  const Bitboard own_men = position.bitboards[s][0];
  int mg = 0, eg = 0;
  for (Bitboard rest = position.bitboards[s][knight]; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    mg += knight_pst[kMg][s][q];
    eg += knight_pst[kEg][s][q];
    const int outpost = OutpostBonus(position, s, q, knight_outpost[s][q]);
    const int mobility = Mobility((knight_attacks[q] & ~own_men) | Bit(q), ring_regions, knight_mobility, -16);
    mg += outpost + mobility;
    eg += outpost + mobility;
    if (block->eval.king_safety_on[s]) block->eval.king_tropism[s] += knight_king_tropism[SquareDistance(q, enemy_king)];
  }
  AddForSide(block->eval.eval_mg, s, mg);
  AddForSide(block->eval.eval_eg, s, eg);
}

void ScoreBishops(SearchBlock* block, Color s) {
  const Position& position = block->position;
  const Color e = s ^ 1;
  const Square enemy_king = position.king_square[e];
  const Bitboard own_men = position.bitboards[s][0];
  const Bitboard occupied = own_men | position.bitboards[e][0];
  const Bitboard enemy_pawns = position.bitboards[e][pawn];
  const Bitboard all_pawns = position.bitboards[s][pawn] | enemy_pawns;
  const int32_t* weights = position.material_counts[s][bishop] >= 2 ? bishop_pair_mobility : bishop_mobility;
  const bool wing_pawns = (all_pawns & files_f_to_h) && (all_pawns & files_a_to_c);
  int mg = 0, eg = 0;
  for (Bitboard rest = position.bitboards[s][bishop]; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    mg += bishop_pst[kMg][s][q];
    eg += bishop_pst[kEg][s][q];
    const int outpost = OutpostBonus(position, s, q, BishopOutpost(s, q));
    mg += outpost;
    eg += outpost;
    // Trapped on the enemy's side behind a pawn, seen from s's side of the board.
    const Square own_view = s == white ? q : q ^ 56;
    Square blocker = NoSquare;
    if (own_view == A7) blocker = B6;
    else if (own_view == B8) blocker = C7;
    else if (own_view == H7) blocker = G6;
    else if (own_view == G8) blocker = F7;
    if (blocker != NoSquare && (enemy_pawns & Bit(s == white ? blocker : blocker ^ 56))) {
      mg -= bishop_trapped;
      eg -= bishop_trapped;
    }
    const int mobility = Mobility((BishopAttacks(q, occupied) & ~own_men) | Bit(q), ring_regions, weights, -10);
    mg += mobility;
    eg += mobility;
    if (wing_pawns) {
      mg += bishop_wing_pawns[kMg];
      eg += bishop_wing_pawns[kEg];
    }
    if (block->eval.king_safety_on[s]) {
      const Bitboard reach = BishopAttacks(q, occupied & ~position.bitboards[s][queen]);
      block->eval.king_tropism[s] += bishop_king_tropism[SliderTropismIndex(reach, q, enemy_king)];
    }
  }
  AddForSide(block->eval.eval_mg, s, mg);
  AddForSide(block->eval.eval_eg, s, eg);
}

void ScoreRooks(SearchBlock* block, Color s) {
  const Position& position = block->position;
  const PawnHashEntry& entry = block->eval.pawn_entry;
  const Color e = s ^ 1;
  const Square enemy_king = position.king_square[e], own_king = position.king_square[s];
  const Bitboard own_men = position.bitboards[s][0];
  const Bitboard occupied = own_men | position.bitboards[e][0];
  const Bitboard own_pawns = position.bitboards[s][pawn], enemy_pawns = position.bitboards[e][pawn];
  const Bitboard white_pawns = position.bitboards[white][pawn], black_pawns = position.bitboards[black][pawn];
  const int seventh = s == white ? 6 : 1, back_rank = s == white ? 0 : 7;
  const Bitboard own_sliders = position.bitboards[s][rook] | position.bitboards[s][queen];
  int mg = 0, eg = 0;
  for (Bitboard rest = position.bitboards[s][rook]; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    const int file = FileOf(q);
    if (!(own_pawns & file_mask[file])) {
      if (enemy_pawns & file_mask[file]) {
        mg += rook_half_open_file[kMg];
        eg += rook_half_open_file[kEg];
      } else {
        mg += rook_open_file[kMg];
        eg += rook_open_file[kEg];
      }
    }
    if (RankOf(q) == seventh) {
      mg += rook_on_seventh[kMg];
      eg += rook_on_seventh[kEg];
    }
    // Behind a passed pawn of either colour: the first man along the file is that pawn.
    if (entry.passed_files[white] & (1 << file)) {
      const Bitboard up = ray_north[q] & occupied;
      const Bitboard on_file = white_pawns & file_mask[file];
      if (up && on_file && FindLowestBit(up) == FindHighestBit(on_file)) {
        mg += rook_behind_passed_pawn[kMg];
        eg += rook_behind_passed_pawn[kEg];
      }
    }
    if (entry.passed_files[black] & (1 << file)) {
      const Bitboard down = ray_south[q] & occupied;
      const Bitboard on_file = black_pawns & file_mask[file];
      if (down && on_file && FindHighestBit(down) == FindLowestBit(on_file)) {
        mg += rook_behind_passed_pawn[kMg];
        eg += rook_behind_passed_pawn[kEg];
      }
    }
    if (RankOf(q) == back_rank && RankOf(own_king) == back_rank) {
      const int king_file = FileOf(own_king);
      if ((king_file <= 2 && file < king_file) || (king_file >= 5 && file > king_file)) {
        mg -= rook_trapped;
        eg -= rook_trapped;
      }
    }
    const int mobility = Mobility((RookAttacks(q, occupied) & ~own_men) | Bit(q), file_pair_regions, rook_mobility, -16);
    mg += mobility;
    eg += mobility;
    if (block->eval.king_safety_on[s]) {
      const Bitboard reach = RookAttacks(q, occupied & ~own_sliders);
      block->eval.king_tropism[s] += rook_king_tropism[SliderTropismIndex(reach, q, enemy_king)];
    }
  }
  AddForSide(block->eval.eval_mg, s, mg);
  AddForSide(block->eval.eval_eg, s, eg);
}

void ScoreQueens(SearchBlock* block, Color s) {
  const Position& position = block->position;
  const Color e = s ^ 1;
  const Square enemy_king = position.king_square[e], own_king = position.king_square[s];
  int mg = 0, eg = 0;
  for (Bitboard rest = position.bitboards[s][queen]; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    mg += queen_pst[kMg][s][q];
    eg += queen_pst[kEg][s][q];
    if (block->eval.king_safety_on[s]) block->eval.king_tropism[s] += queen_king_tropism[SquareDistance(q, enemy_king)];
    block->eval.king_tropism[e] -= queen_defence[SquareDistance(q, own_king)];
  }
  AddForSide(block->eval.eval_mg, s, mg);
  AddForSide(block->eval.eval_eg, s, eg);
}
