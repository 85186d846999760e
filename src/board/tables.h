// Square-set tables filled once at start-up and read-only afterwards.
#pragma once
#include <cstdint>

#include "board/types.h"
#include "platform/bitscan.h"

// Bit tables.
extern Bitboard set_mask[65];
extern Bitboard clear_mask[65];
extern Bitboard rank_mask[8];
extern Bitboard file_mask[8];
extern uint8_t lsb16[65536], msb16[65536];
extern uint8_t lsb8[256], msb8[256];
extern Bitboard duo_masks[64];
extern Bitboard connected_masks[64];
extern Bitboard files_a_to_c, files_f_to_h, files_a_to_d, files_e_to_h;
// Masks the transposition table uses when it forgets stored scores.
extern uint32_t hash_forget_mask_value, hash_forget_mask_age;

// Attack tables.
extern Bitboard pawn_attacks[2][64];
extern Bitboard knight_attacks[64];
extern Bitboard king_attacks[64];
extern Bitboard ray_north[65], ray_south[65], ray_east[65], ray_west[65];
extern Bitboard ray_north_east[65], ray_north_west[65], ray_south_east[65], ray_south_west[65];
// Every square a bishop or a rook on s would reach on an empty board.
extern Bitboard diagonal_lines[64], straight_lines[64];
extern Bitboard between[64][64];
extern int8_t directions[64][64];

// Evaluation masks.
extern Bitboard passed_pawn_masks[2][64];
extern Bitboard pawn_attack_spans[2][64];
extern Bitboard adjacent_files[64];
extern Bitboard beside_masks[64];
extern Bitboard pawn_square_masks[2][2][64];  // [pawn colour][side to move][square]
extern uint8_t outside_pawn_counts[256][256];
extern Bitboard hidden_passer_right[2][8], hidden_passer_left[2][8];
extern Bitboard second_step_ranks[2];
extern Bitboard not_file_a, not_file_h;
extern Bitboard files_b_to_g;
extern Bitboard inner_squares;
extern Bitboard dark_squares;

// Slider lookups.
struct MagicEntry {
  Bitboard mask;
  uint64_t magic;
  int shift;
  const Bitboard* attacks;
};
extern MagicEntry bishop_magics[64];
extern MagicEntry rook_magics[64];
extern const uint64_t bishop_magic_numbers[64];
extern const uint64_t rook_magic_numbers[64];

inline Bitboard BishopAttacks(Square s, Bitboard occupied) {
  const MagicEntry& e = bishop_magics[s];
  return e.attacks[((occupied & e.mask) * e.magic) >> e.shift];
}
inline Bitboard RookAttacks(Square s, Bitboard occupied) {
  const MagicEntry& e = rook_magics[s];
  return e.attacks[((occupied & e.mask) * e.magic) >> e.shift];
}
inline Bitboard QueenAttacks(Square s, Bitboard occupied) {
  return BishopAttacks(s, occupied) | RookAttacks(s, occupied);
}

// Slider attacks by walking rays; used to fill and to verify the lookups.
Bitboard SlowBishopAttacks(Square s, Bitboard occupied);
Bitboard SlowRookAttacks(Square s, Bitboard occupied);
// Relevant occupancy of a slider on s (its empty-board reach without the edges).
Bitboard BishopMask(Square s);
Bitboard RookMask(Square s);

void FillMagicTables();
void FillBitMasks();
void FillAttackTables();
void FillEvalMasks();
