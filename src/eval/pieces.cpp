// Knights, bishops, rooks and queens: placement, outposts, trapped pieces, files, mobility,
// and their share of the attack on the enemy king.
#include <cstdint>

#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/personality.h"

namespace {

// The one must be widened to Bitboard before the shift, since a plain int shifted by 32 or more
// would be undefined. s must lie in 0-63.
inline Bitboard Bit(Square s) { return Bitboard{1} << s; }

// Takes the smaller distance to the nearest file edge and the nearest rank edge. For b5 (square
// 33) the file gives 1 and the rank 3, so the ring is 1; the four centre squares give 3.
constexpr int RingOf(int s) {
  int f = s & 7, r = s >> 3;
  int d = f < 7 - f ? f : 7 - f;
  int e = r < 7 - r ? r : 7 - r;
  return d < e ? d : e;
}
// The four masks split the board without overlap, 28, 20, 12 and 4 squares from the edge inwards,
// so a reached square is weighted exactly once in Mobility.
constexpr Bitboard RingMask(int ring) {
  Bitboard set = 0;
  for (int s = 0; s < 64; s++)
    if (RingOf(s) == ring) set |= Bitboard{1} << s;
  return set;
}
// Folds the board down the middle: file g (6) becomes 7 - 6 = 1, the same pair as file b. Each
// mask holds 16 squares.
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
// XOR with 56 flips the rank and keeps the file. A black bishop on e5 (36) reads entry 28, which
// is White's e4, and gets 5.
constexpr int32_t BishopOutpost(Color s, Square q) { return kBishopOutpostWhite[s == white ? q : q ^ 56]; }

// Indexed by the distance from a queen to her own king. Positive entries lower the enemy's
// tropism, so a queen 6 or 7 squares away raises it by 1.
constexpr int32_t queen_defence[8] = {2, 2, 2, 1, 0, 0, -1, -1};

// Counts the reached squares in each region, times that region's weight, on top of a negative base
// that makes a hemmed-in piece score below zero. Callers add the piece's own square to the reach,
// so at least one square is counted. A knight on a1 with b3 and c2 available gets -16 + weights[0]
// + 2 * weights[1].
inline int Mobility(Bitboard reach, const Bitboard (&regions)[4], const int32_t* weights, int base) {
  int total = base;
  for (int k = 0; k < 4; k++) total += CountSquares(reach & regions[k]) * weights[k];
  return total;
}

// The block's scores are kept from White's point of view, so a black term is subtracted.
inline void AddForSide(int32_t& accumulator, Color s, int value) { accumulator += s == white ? value : -value; }

// Outpost bonus of a minor piece of side s on q with table value h.
inline int OutpostBonus(const Position& position, Color s, Square q, int h) {
  const Color e = s ^ 1;
  // An enemy pawn anywhere in this span cancels the whole bonus, whatever supports the piece.
  if (h == 0 || (pawn_attack_spans[e][q] & position.bitboards[e][pawn])) return 0;
  int bonus = h;
  // The squares an enemy pawn on q would attack are those from which a pawn of s defends q, hence
  // the table of side e.
  if (pawn_attacks[e][q] & position.bitboards[s][pawn]) {
    bonus += h / 2;
    const Bitboard same_colour = (dark_squares & Bit(q)) ? dark_squares : ~dark_squares;
    // The last step applies just to a pawn-supported piece that no enemy minor can exchange: no
    // knights left, and no bishop on q's colour. With h = 5 the bonus is 5 bare, 7 with a pawn (5
    // / 2 rounds to 2) and 12 with both.
    if (!position.bitboards[e][knight] && !(position.bitboards[e][bishop] & same_colour)) bonus += h;
  }
  return bonus;
}

// 1 when the slider's reach touches a square next to the enemy king, else its distance.
inline int SliderTropismIndex(Bitboard reach, Square q, Square enemy_king) {
  // Either result indexes an eight-entry tropism table, so a slider bearing on the king's zone
  // from afar counts as if it stood next to the king.
  return (reach & king_attacks[enemy_king]) ? 1 : SquareDistance(q, enemy_king);
}

// What the terms of one side's pieces share.
struct SideFacts {
  // Refers to the block's own position, so the facts must not outlive the block or be kept across
  // a move.
  const Position& position;
  Color s, e;
  Square own_king, enemy_king;
  Bitboard own_men, occupied;
  bool king_safety_on;
};

// Reads king_safety_on, which must therefore be set before any piece is scored. Entry 0 of a
// side's bitboards serves as the set of all its men.
inline SideFacts FactsOf(const SearchBlock* block, Color s) {
  const Position& position = block->position;
  const Color e = s ^ 1;
  return {position,
          s,
          e,
          position.king_square[s],
          position.king_square[e],
          position.bitboards[s][0],
          position.bitboards[s][0] | position.bitboards[e][0],
          block->eval.king_safety_on[s] != 0};
}

// The pieces' sums before they go to the block: the scores, the side's king tropism and what
// its queens take off the other side's.
struct PieceSums {
  int mg = 0, eg = 0;
  int tropism = 0, enemy_tropism = 0;
};

// Adds to what the block already holds, so committing the same pieces twice counts them twice.
// Tropism is stored per side without a sign, unlike the two scores.
inline void CommitSums(SearchBlock* block, Color s, const PieceSums& sums) {
  AddForSide(block->eval.eval_mg, s, sums.mg);
  AddForSide(block->eval.eval_eg, s, sums.eg);
  block->eval.king_tropism[s] += sums.tropism;
  block->eval.king_tropism[s ^ 1] += sums.enemy_tropism;
}

inline void AddKnights(const SideFacts& f, PieceSums& sums) {
  const Position& position = f.position;
  const Color s = f.s;
  // Clearing the lowest set bit each time visits each knight once, and a side without knights
  // falls straight through.
  for (Bitboard rest = position.bitboards[s][knight]; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    sums.mg += knight_pst[kMg][s][q];
    sums.eg += knight_pst[kEg][s][q];
    const int outpost = OutpostBonus(position, s, q, knight_outpost[s][q]);
    // Squares held by own men are excluded, while captures and squares guarded by the enemy count
    // in full.
    const int mobility = Mobility((knight_attacks[q] & ~f.own_men) | Bit(q), ring_regions, knight_mobility, -16);
    sums.mg += outpost + mobility;
    sums.eg += outpost + mobility;
    if (f.king_safety_on) sums.tropism += knight_king_tropism[SquareDistance(q, f.enemy_king)];
  }
}

inline void AddBishops(const SideFacts& f, PieceSums& sums) {
  const Position& position = f.position;
  const Color s = f.s, e = f.e;
  const Bitboard bishops = position.bitboards[s][bishop];
  if (!bishops) return;
  const Bitboard enemy_pawns = position.bitboards[e][pawn];
  const Bitboard all_pawns = position.bitboards[s][pawn] | enemy_pawns;
  // The pair table is chosen by the number of bishops alone; their square colours are not
  // compared.
  const int32_t* weights = position.material_counts[s][bishop] >= 2 ? bishop_pair_mobility : bishop_mobility;
  // True when pawns of either colour stand on both wings; d- and e-pawns play no part.
  const bool wing_pawns = (all_pawns & files_f_to_h) && (all_pawns & files_a_to_c);
  for (Bitboard rest = bishops; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    sums.mg += bishop_pst[kMg][s][q];
    sums.eg += bishop_pst[kEg][s][q];
    const int outpost = OutpostBonus(position, s, q, BishopOutpost(s, q));
    sums.mg += outpost;
    sums.eg += outpost;
    // Trapped on the enemy's side behind a pawn, seen from s's side of the board.
    const Square own_view = s == white ? q : q ^ 56;
    Square blocker = NoSquare;
    if (own_view == A7) blocker = B6;
    else if (own_view == B8) blocker = C7;
    else if (own_view == H7) blocker = G6;
    else if (own_view == G8) blocker = F7;
    if (blocker != NoSquare && (enemy_pawns & Bit(s == white ? blocker : blocker ^ 56))) {
      sums.mg -= bishop_trapped;
      sums.eg -= bishop_trapped;
    }
    const int mobility = Mobility((BishopAttacks(q, f.occupied) & ~f.own_men) | Bit(q), ring_regions, weights, -10);
    sums.mg += mobility;
    sums.eg += mobility;
    if (wing_pawns) {
      sums.mg += bishop_wing_pawns[kMg];
      sums.eg += bishop_wing_pawns[kEg];
    }
    if (f.king_safety_on) {
      // Own queens are taken off the board here, so a bishop lined up behind its queen still bears
      // on the king. Mobility above uses the real occupancy.
      const Bitboard reach = BishopAttacks(q, f.occupied & ~position.bitboards[s][queen]);
      sums.tropism += bishop_king_tropism[SliderTropismIndex(reach, q, f.enemy_king)];
    }
  }
}

inline void AddRooks(const SideFacts& f, const PawnHashEntry& entry, PieceSums& sums) {
  const Position& position = f.position;
  const Color s = f.s, e = f.e;
  const Bitboard rooks = position.bitboards[s][rook];
  if (!rooks) return;
  const Bitboard occupied = f.occupied;
  const Bitboard own_pawns = position.bitboards[s][pawn], enemy_pawns = position.bitboards[e][pawn];
  const Bitboard white_pawns = position.bitboards[white][pawn], black_pawns = position.bitboards[black][pawn];
  const int seventh = s == white ? 6 : 1, back_rank = s == white ? 0 : 7;
  // Own rooks and queens are transparent for the tropism reach, which lets doubled rooks and a
  // rook behind the queen both count.
  const Bitboard own_sliders = rooks | position.bitboards[s][queen];
  int mg = 0, eg = 0;
  for (Bitboard rest = rooks; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    const int file = FileOf(q);
    // An own pawn on the file, even one behind the rook, rules out both bonuses. Without one, an
    // enemy pawn decides between half-open and open.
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
      // The highest white pawn on the file is the most advanced one. A rook on a1 with a pawn on
      // a5 qualifies, but a second pawn on a3 is met first and loses the bonus. Both sets are
      // tested first because a bit search needs a non-empty set.
      if (up && on_file && FindLowestBit(up) == FindHighestBit(on_file)) {
        mg += rook_behind_passed_pawn[kMg];
        eg += rook_behind_passed_pawn[kEg];
      }
    }
    if (entry.passed_files[black] & (1 << file)) {
      const Bitboard down = ray_south[q] & occupied;
      const Bitboard on_file = black_pawns & file_mask[file];
      // The mirror of the white case: looking south, the nearest man has the highest bit, and
      // Black's most advanced pawn the lowest.
      if (down && on_file && FindHighestBit(down) == FindLowestBit(on_file)) {
        mg += rook_behind_passed_pawn[kMg];
        eg += rook_behind_passed_pawn[kEg];
      }
    }
    if (RankOf(q) == back_rank && RankOf(f.own_king) == back_rank) {
      const int king_file = FileOf(f.own_king);
      // The rook is shut in between its king and the corner: king c1 with a rook on a1 or b1, or
      // king g1 with a rook on h1. A king on the d- or e-file never triggers it.
      if ((king_file <= 2 && file < king_file) || (king_file >= 5 && file > king_file)) {
        mg -= rook_trapped;
        eg -= rook_trapped;
      }
    }
    // Weighted by file pairs and not by rings, so reach along central files can be valued apart
    // from reach on the wings.
    const int mobility =
        Mobility((RookAttacks(q, occupied) & ~f.own_men) | Bit(q), file_pair_regions, rook_mobility, -16);
    mg += mobility;
    eg += mobility;
    if (f.king_safety_on) {
      const Bitboard reach = RookAttacks(q, occupied & ~own_sliders);
      sums.tropism += rook_king_tropism[SliderTropismIndex(reach, q, f.enemy_king)];
    }
  }
  sums.mg += mg;
  sums.eg += eg;
}

inline void AddQueens(const SideFacts& f, PieceSums& sums) {
  const Position& position = f.position;
  const Color s = f.s;
  for (Bitboard rest = position.bitboards[s][queen]; rest; rest &= rest - 1) {
    const Square q = FindLowestBit(rest);
    sums.mg += queen_pst[kMg][s][q];
    sums.eg += queen_pst[kEg][s][q];
    if (f.king_safety_on) sums.tropism += queen_king_tropism[SquareDistance(q, f.enemy_king)];
    // Not tied to king_safety_on, which is the flag of side s: this amount goes to the other
    // side's tropism.
    sums.enemy_tropism -= queen_defence[SquareDistance(q, f.own_king)];
  }
}

}  // namespace

void ScoreKnights(SearchBlock* block, Color s) {
  PieceSums sums;
  AddKnights(FactsOf(block, s), sums);
  CommitSums(block, s, sums);
}

void ScoreBishops(SearchBlock* block, Color s) {
  PieceSums sums;
  AddBishops(FactsOf(block, s), sums);
  CommitSums(block, s, sums);
}

// The pawn entry in the block must already describe this position, since its passed_files decide
// the bonus for standing behind a passed pawn.
void ScoreRooks(SearchBlock* block, Color s) {
  PieceSums sums;
  AddRooks(FactsOf(block, s), block->eval.pawn_entry, sums);
  CommitSums(block, s, sums);
}

void ScoreQueens(SearchBlock* block, Color s) {
  PieceSums sums;
  AddQueens(FactsOf(block, s), sums);
  CommitSums(block, s, sums);
}

namespace {

inline void AddPieces(const SideFacts& facts, const PawnHashEntry& entry, PieceSums& sums) {
  AddKnights(facts, sums);
  AddBishops(facts, sums);
  AddRooks(facts, entry, sums);
  AddQueens(facts, sums);
}

}  // namespace

// Does the work of the four single-piece functions with one set of facts and one commit. Calling
// it as well as any of them would count those pieces twice.
void ScorePieces(SearchBlock* block, Color s) {
  PieceSums sums;
  AddPieces(FactsOf(block, s), block->eval.pawn_entry, sums);
  CommitSums(block, s, sums);
}

void ScoreBothSidesPieces(SearchBlock* block) {
  PieceSums sums[2];
  // Gathering reads nothing that a commit writes, so the result equals calling ScorePieces for
  // each side. The loop relies on black and white being consecutive values, black first.
  for (Color s = black; s <= white; s++) AddPieces(FactsOf(block, s), block->eval.pawn_entry, sums[s]);
  for (Color s = black; s <= white; s++) CommitSums(block, s, sums[s]);
}
