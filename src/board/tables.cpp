/*
 * Holds the lookup tables for move generation and evaluation, and computes them at startup.
 * Squares are numbered rank times 8 plus file, so bit 0 is a1 and a step north adds 8. Slider
 * attacks are found by walking rays over each set of blockers and stored under a
 * magic-multiplication index; the other masks come from small geometric loops. The fill order
 * matters: FillEvalMasks reads the bit masks and rays that FillBitMasks and FillAttackTables leave
 * behind. InitializeBoardTables runs the steps in a suitable order, once.
 */
#include "board/tables.h"

#include "board/board.h"

#include <cstdlib>

// Index 64 is an extra entry holding zero in both this table and clear_mask, so ANDing with
// clear_mask[64] empties a board.
Bitboard set_mask[65];
Bitboard clear_mask[65];
Bitboard rank_mask[8];
Bitboard file_mask[8];
// Index of the lowest and highest set bit of a 16-bit value, with 16 as the answer for zero; the
// 8-bit pair below answers 8.
uint8_t lsb16[65536], msb16[65536];
uint8_t lsb8[256], msb8[256];
Bitboard duo_masks[64];
Bitboard connected_masks[64];
Bitboard files_a_to_c, files_f_to_h, files_a_to_d, files_e_to_h;
uint32_t hash_forget_mask_value, hash_forget_mask_age;

Bitboard pawn_attacks[2][64];
Bitboard knight_attacks[64];
Bitboard king_attacks[64];
// Squares from a square to the board edge in one direction, without the square itself. Index 64
// gives an empty ray.
Bitboard ray_north[65], ray_south[65], ray_east[65], ray_west[65];
Bitboard ray_north_east[65], ray_north_west[65], ray_south_east[65], ray_south_west[65];
Bitboard diagonal_lines[64], straight_lines[64];
// Squares strictly between two squares on a common line: empty for neighbours, all ones for pairs
// that share no line and for a square paired with itself.
Bitboard between[64][64];
// Square-number step that leads from the first square towards the second, such as 9 for
// north-east, or 0 if they share no line.
int8_t directions[64][64];

// Squares ahead of a pawn on its own and the neighbouring files; it is passed when no enemy pawn
// stands on them.
Bitboard passed_pawn_masks[2][64];
// Indexed by the colour of the attacking pawns: the squares from which such a pawn could advance
// until it attacks the given square.
Bitboard pawn_attack_spans[2][64];
Bitboard adjacent_files[64];
Bitboard beside_masks[64];
// Indexed by pawn colour, then 1 or 0, then pawn square: the area from which the enemy king can
// catch a running pawn. Index 1 gives the tighter area to a white pawn and the wider one to a
// black pawn, as when White is to move; index 0 does the reverse.
Bitboard pawn_square_masks[2][2][64];
uint8_t outside_pawn_counts[256][256];
Bitboard hidden_passer_right[2][8], hidden_passer_left[2][8];
// Rank a pawn reaches with a single step from its starting rank, from which a second step may
// follow.
Bitboard second_step_ranks[2];
Bitboard not_file_a, not_file_h;
Bitboard files_b_to_g;
Bitboard inner_squares;
Bitboard dark_squares;

MagicEntry bishop_magics[64];
MagicEntry rook_magics[64];

// Found by find_magics (shift = 64 - relevant squares).
const uint64_t bishop_magic_numbers[64] = {
    0x10102002004A1420ull, 0x8020040400584008ull, 0x10510800811201C8ull, 0x5204042080000088ull,
    0x2204106880000002ull, 0x1401042004000000ull, 0x0400880410042004ull, 0x0028208200A02020ull,
    0x1500241990010E00ull, 0x8001200182020A40ull, 0x40004101030B0000ull, 0x8002041042000100ull,
    0x4010011041020038ull, 0x0000010421044000ull, 0x1500210808020A00ull, 0x8000088400880520ull,
    0x0405004010040100ull, 0x1005823210040108ull, 0x2708008102040011ull, 0x4048200404009100ull,
    0x0018104101400024ull, 0x0003000601190101ull, 0x8004803108491000ull, 0x8014241200820800ull,
    0x0006E080100C3040ull, 0x0501044A11041800ull, 0x9020300008004045ull, 0x0894080000220040ull,
    0x1001010083104000ull, 0x5004030040900080ull, 0x000400422C012400ull, 0x0002128698404812ull,
    0x1010108404900440ull, 0x0928021182084100ull, 0x2006080409020024ull, 0x1010202020180080ull,
    0xA010008200202200ull, 0x2098015100019004ull, 0x0002041440810811ull, 0x802A02020000B098ull,
    0x0009015090004060ull, 0x4000821082081001ull, 0x0100210040420800ull, 0x0800004010488A00ull,
    0x2000081104004040ull, 0x4C8E029015000082ull, 0x0420340322224842ull, 0x1298260043400210ull,
    0x0000822802400008ull, 0x00008A0101600000ull, 0x3040003412080021ull, 0x3040290220884800ull,
    0x4A1500401041004Aull, 0x8010200282020781ull, 0x0020203142209091ull, 0x0070300600902110ull,
    0x0040808800B62048ull, 0x0000810400C44420ull, 0x00080400440C0441ull, 0x8340080020840411ull,
    0x0000000104208200ull, 0x0000800810D00080ull, 0x0400530411080200ull, 0x4040702400932244ull,
};
// Each number fits only its own square's RookMask and this square numbering; changing either calls
// for new numbers.
const uint64_t rook_magic_numbers[64] = {
    0x1080004008801020ull, 0x0840092002C03000ull, 0x1900200010400900ull, 0x0880100008000480ull,
    0x4200100420080200ull, 0x8100020100080400ull, 0x0200040110886200ull, 0x0200008040220411ull,
    0x0404800084400220ull, 0x0000401000402000ull, 0x0086001081220440ull, 0x0408800800100280ull,
    0x000A001201040820ull, 0x8848800200840080ull, 0x4001000100040200ull, 0x0442000102105084ull,
    0x9080010020804100ull, 0x0040404000201009ull, 0x0000808010002009ull, 0x2200090021D00100ull,
    0x0008008008040080ull, 0x0004004002010040ull, 0x0011040008015042ull, 0x00000A0001768104ull,
    0x0000800080204009ull, 0x2010004140002001ull, 0x9800200280100080ull, 0x1000100080080080ull,
    0x0442000A00049020ull, 0x2100040080020080ull, 0x0800120400900148ull, 0x0010040A00128541ull,
    0x2800804000800030ull, 0x1010002000400041ull, 0x4000200011004100ull, 0x0610008410800800ull,
    0x0400802402800800ull, 0xC100020080800400ull, 0x0002000802000401ull, 0x0182085882000401ull,
    0x0220204000808000ull, 0x2860100040024022ull, 0x0001002004110040ull, 0x99101042000A0020ull,
    0x0004080004008080ull, 0x0010040002008080ull, 0x2012004881020004ull, 0x8300842444820011ull,
    0x0088403882010200ull, 0x0820400080210100ull, 0x0110910040A00300ull, 0x0801100280080480ull,
    0x0242009008200600ull, 0x1002000489500200ull, 0x0040800200010080ull, 0x0091800041000080ull,
    0x0000209300488001ull, 0x04C1002414824001ull, 0x020020000B001041ull, 0x7000100004200901ull,
    0x8002002004100802ull, 0x30010002084C0007ull, 0x0888221800813004ull, 0x4000002840840112ull,
};

namespace {

// Sum of 2^n over the squares, n being the square's count of relevant blocker squares. For rooks
// that is 4 corners of 4096, 24 edge squares of 2048 and 36 inner squares of 1024, giving 102400.
constexpr int kBishopTableSize = 5248;
constexpr int kRookTableSize = 102400;
Bitboard bishop_attack_table[kBishopTableSize];
Bitboard rook_attack_table[kRookTableSize];

// Each step is a rank change followed by a file change.
constexpr int kBishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool OnBoard(int rank, int file) { return rank >= 0 && rank < 8 && file >= 0 && file < 8; }
// Yields an empty set off the board, so callers can OR in neighbours without testing for edges.
Bitboard Bit(int rank, int file) { return OnBoard(rank, file) ? 1ull << SquareAt(rank, file) : 0; }

// Follows four rays from s, leaving out s itself and including the first blocker of either colour,
// since it may be capturable. With relevant_only, the last square of each ray is dropped, because
// a piece there cannot shorten the ray. A rook on a1 then keeps a2 to a7 and b1 to g1, 12 squares.
Bitboard WalkRays(Square s, Bitboard occupied, const int (*steps)[2], bool relevant_only) {
  Bitboard result = 0;
  for (int d = 0; d < 4; d++) {
    int r = RankOf(s) + steps[d][0], f = FileOf(s) + steps[d][1];
    while (OnBoard(r, f)) {
      if (relevant_only && !OnBoard(r + steps[d][0], f + steps[d][1])) break;
      Bitboard bit = 1ull << SquareAt(r, f);
      result |= bit;
      if (occupied & bit) break;
      r += steps[d][0];
      f += steps[d][1];
    }
  }
  return result;
}

// Fills one square's part of the shared attack table and returns the next free slot. The storage
// must have room for 2^n entries, where n is the number of squares in the mask.
Bitboard* FillSliderSquare(MagicEntry& entry, Square s, Bitboard mask, uint64_t magic, Bitboard* storage,
                           const int (*steps)[2]) {
  // A rook in a corner has the largest mask, 12 squares.
  int squares[12];
  int n = 0;
  for (Bitboard m = mask; m; m &= m - 1) squares[n++] = FindLowestBit(m);
  entry.mask = mask;
  entry.magic = magic;
  entry.shift = 64 - n;
  entry.attacks = storage;
  // Bit j of k decides whether the j-th mask square is occupied, so k runs through every possible
  // set of relevant blockers.
  for (int k = 0; k < (1 << n); k++) {
    Bitboard subset = 0;
    for (int j = 0; j < n; j++)
      if (k >> j & 1) subset |= 1ull << squares[j];
    // The top n bits of the wrapped 64-bit product are the index. Two blocker sets may share a
    // slot only if their attacks are equal, since the later write replaces the earlier one. For a
    // rook on a1, n is 12, the shift is 52 and the index runs from 0 to 4095.
    storage[(subset * magic) >> entry.shift] = WalkRays(s, subset, steps, false);
  }
  return storage + (1 << n);
}

}  // namespace

// This and the next three functions walk the board directly, so they work before any table is
// filled.
Bitboard SlowBishopAttacks(Square s, Bitboard occupied) { return WalkRays(s, occupied, kBishopSteps, false); }
Bitboard SlowRookAttacks(Square s, Bitboard occupied) { return WalkRays(s, occupied, kRookSteps, false); }
// An empty board lets the rays run their full length, so the mask covers every square whose
// occupancy can matter.
Bitboard BishopMask(Square s) { return WalkRays(s, 0, kBishopSteps, true); }
Bitboard RookMask(Square s) { return WalkRays(s, 0, kRookSteps, true); }

// Packs the squares' tables end to end, each square starting where the previous one stopped.
void FillMagicTables() {
  Bitboard* bishop_next = bishop_attack_table;
  Bitboard* rook_next = rook_attack_table;
  for (Square s = 0; s < 64; s++) {
    bishop_next = FillSliderSquare(bishop_magics[s], s, BishopMask(s), bishop_magic_numbers[s], bishop_next,
                                   kBishopSteps);
    rook_next = FillSliderSquare(rook_magics[s], s, RookMask(s), rook_magic_numbers[s], rook_next, kRookSteps);
  }
  // The squares together must use exactly the declared sizes; a changed mask or size constant
  // stops the program here.
  if (bishop_next != bishop_attack_table + kBishopTableSize || rook_next != rook_attack_table + kRookTableSize)
    std::abort();
}

void FillBitMasks() {
  for (Square s = 0; s < 64; s++) {
    set_mask[s] = 1ull << s;
    clear_mask[s] = ~set_mask[s];
  }
  set_mask[64] = 0;
  clear_mask[64] = 0;
  for (int i = 0; i < 8; i++) {
    rank_mask[i] = 0xFFull << (8 * i);
    file_mask[i] = 0x0101010101010101ull << i;
  }
  // Zero is set by hand because the bit-scan builtins are undefined for it.
  lsb16[0] = msb16[0] = 16;
  for (int v = 1; v < 65536; v++) {
    lsb16[v] = static_cast<uint8_t>(__builtin_ctz(v));
    // For 0x0140 the lowest bit is 6 and the highest is 8.
    msb16[v] = static_cast<uint8_t>(31 - __builtin_clz(v));
  }
  lsb8[0] = msb8[0] = 8;
  for (int v = 1; v < 256; v++) {
    // Copied from the 16-bit tables, which must therefore be filled first.
    lsb8[v] = lsb16[v];
    msb8[v] = msb16[v];
  }
  for (Square s = 0; s < 64; s++) {
    int r = RankOf(s), f = FileOf(s);
    duo_masks[s] = connected_masks[s] = 0;
    // Pawns never stand on the first or last rank, so both masks stay empty there.
    if (r == 0 || r == 7) continue;
    duo_masks[s] = Bit(r, f - 1) | Bit(r, f + 1);
    connected_masks[s] = duo_masks[s];
    // Adds the four diagonal neighbours: for e4 the duo squares are d4 and f4, and the connected
    // set also has d3, f3, d5 and f5.
    for (int dr = -1; dr <= 1; dr += 2) connected_masks[s] |= Bit(r + dr, f - 1) | Bit(r + dr, f + 1);
  }
  files_a_to_c = file_mask[0] | file_mask[1] | file_mask[2];
  files_f_to_h = file_mask[5] | file_mask[6] | file_mask[7];
  files_a_to_d = files_a_to_c | file_mask[3];
  files_e_to_h = files_f_to_h | file_mask[4];
  // ANDing with this keeps the upper 15 bits and clears the lower 17.
  hash_forget_mask_value = 0xFFFE0000u;
  // ANDing with this clears bits 27 and 28 and keeps the rest.
  hash_forget_mask_age = 0xE7FFFFFFu;
}

// Builds the step attacks first, then the rays, and last the line, direction and between tables,
// which are derived from the finished rays.
void FillAttackTables() {
  for (Square s = 0; s < 64; s++) {
    int r = RankOf(s), f = FileOf(s);
    pawn_attacks[white][s] = r < 7 ? Bit(r + 1, f - 1) | Bit(r + 1, f + 1) : 0;
    pawn_attacks[black][s] = r > 0 ? Bit(r - 1, f - 1) | Bit(r - 1, f + 1) : 0;
    static constexpr int kKnightSteps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
    knight_attacks[s] = 0;
    for (const auto& step : kKnightSteps) knight_attacks[s] |= Bit(r + step[0], f + step[1]);
    king_attacks[s] = 0;
    for (int dr = -1; dr <= 1; dr++)
      for (int df = -1; df <= 1; df++)
        if (dr || df) king_attacks[s] |= Bit(r + dr, f + df);
  }

  // Ties each ray table to its step, so one loop can fill all eight and the between loop can reuse
  // the same steps.
  struct Ray {
    Bitboard* table;
    int rank_step, file_step;
  } rays[8] = {{ray_north, 1, 0},      {ray_south, -1, 0},     {ray_east, 0, 1},       {ray_west, 0, -1},
               {ray_north_east, 1, 1}, {ray_north_west, 1, -1}, {ray_south_east, -1, 1}, {ray_south_west, -1, -1}};
  for (const Ray& ray : rays) {
    for (Square s = 0; s < 64; s++) {
      Bitboard set = 0;
      for (int r = RankOf(s) + ray.rank_step, f = FileOf(s) + ray.file_step; OnBoard(r, f);
           r += ray.rank_step, f += ray.file_step)
        set |= 1ull << SquareAt(r, f);
      ray.table[s] = set;
    }
    ray.table[64] = 0;
  }
  for (Square s = 0; s < 64; s++) {
    diagonal_lines[s] = ray_north_east[s] | ray_north_west[s] | ray_south_east[s] | ray_south_west[s];
    straight_lines[s] = ray_north[s] | ray_south[s] | ray_east[s] | ray_west[s];
  }

  for (Square a = 0; a < 64; a++)
    for (Square b = 0; b < 64; b++) {
      // All ones is the default for unaligned pairs, so testing it against an occupied board never
      // reports a clear path.
      between[a][b] = ~0ull;
      directions[a][b] = 0;
    }
  for (Square a = 0; a < 64; a++)
    for (const Ray& ray : rays) {
      int step = ray.rank_step * 8 + ray.file_step;
      for (Bitboard targets = ray.table[a]; targets; targets &= targets - 1) {
        Square b = FindLowestBit(targets);
        directions[a][b] = static_cast<int8_t>(step);
        // The ray from the square just before b starts at b, so the XOR removes b and everything
        // beyond it. From a1 to d1, b1 to h1 XOR d1 to h1 leaves b1 and c1. When b is next to a,
        // both rays are the same and the result is empty.
        between[a][b] = ray.table[a] ^ ray.table[b - step];
      }
    }
}

// Needs set_mask, file_mask and the 8-bit scan tables from FillBitMasks, and the rays from
// FillAttackTables.
void FillEvalMasks() {
  for (Square s = 0; s < 64; s++) {
    int r = RankOf(s), f = FileOf(s);
    Bitboard left = f > 0 ? set_mask[s - 1] : 0, right = f < 7 ? set_mask[s + 1] : 0;
    // The file tests stop s - 1 and s + 1 from wrapping round to the neighbouring rank.
    passed_pawn_masks[white][s] = ray_north[s] | (f > 0 ? ray_north[s - 1] : 0) | (f < 7 ? ray_north[s + 1] : 0);
    passed_pawn_masks[black][s] = ray_south[s] | (f > 0 ? ray_south[s - 1] : 0) | (f < 7 ? ray_south[s + 1] : 0);
    pawn_attack_spans[white][s] = pawn_attack_spans[black][s] = 0;
    if (r > 0 && r < 7) {
      // Black pawns move down the board, so those able to attack s come from the ranks above it;
      // for white the direction is reversed below.
      pawn_attack_spans[black][s] = (f > 0 ? ray_north[s - 1] : 0) | (f < 7 ? ray_north[s + 1] : 0);
      pawn_attack_spans[white][s] = (f > 0 ? ray_south[s - 1] : 0) | (f < 7 ? ray_south[s + 1] : 0);
    }
    adjacent_files[s] = (f > 0 ? file_mask[f - 1] : 0) | (f < 7 ? file_mask[f + 1] : 0);
    // Filled only on the fourth and fifth ranks, where pawns land after a double step.
    beside_masks[s] = (r == 3 || r == 4) ? left | right : 0;

    for (int w = 0; w < 2; w++) {
      pawn_square_masks[white][w][s] = pawn_square_masks[black][w][s] = 0;
      if (r == 0 || r == 7) continue;
      int low_rank, high_rank, width;
      // White pawn.
      {
        // A pawn on its starting rank counts as one rank further on, because its double step saves
        // a move. From e5, d is 3: index 1 covers ranks 5 to 8 and files b to h, while index 0
        // adds a rank below and a file on each side, clipped at the edge.
        int rr = r < 2 ? 2 : r, d = 7 - rr;
        low_rank = w ? rr : rr - 1;
        high_rank = 7;
        width = w ? d : d + 1;
        Bitboard set = 0;
        for (int rank = low_rank; rank <= high_rank; rank++)
          for (int file = f - width; file <= f + width; file++) set |= Bit(rank, file);
        pawn_square_masks[white][w][s] = set;
      }
      // Black pawn.
      {
        // Mirrors the white case: the seventh rank counts as the sixth, d is the distance to the
        // first rank, and here index 1 gets the extra rank and files.
        int rr = r > 5 ? 5 : r, d = rr;
        low_rank = 0;
        high_rank = w ? rr + 1 : rr;
        width = w ? d + 1 : d;
        Bitboard set = 0;
        for (int rank = low_rank; rank <= high_rank; rank++)
          for (int file = f - width; file <= f + width; file++) set |= Bit(rank, file);
        pawn_square_masks[black][w][s] = set;
      }
    }
  }

  // Reads i and j as sets of files with bit 0 as file a, and counts the sides, 0 to 2, on which i
  // reaches at least two files beyond j.
  for (int i = 0; i < 256; i++)
    for (int j = 0; j < 256; j++) {
      int value = 0;
      if (i) {
        // With i on files a and h and j on d and e, 0 is below 3 - 1 and 7 is above 4 + 1, so both
        // sides count and the value is 2.
        if (j == 0 || lsb8[i] < lsb8[j] - 1) value++;
        if (j == 0 || msb8[i] > msb8[j] + 1) value++;
        // A single file cannot count for both sides, which would otherwise happen when j is empty.
        if ((i & (i - 1)) == 0 && value > 1) value = 1;
      }
      outside_pawn_counts[i][j] = static_cast<uint8_t>(value);
    }

  // Takes up to two files on each side of f, clipped at the board edge, on the second and third
  // ranks for black and the sixth and seventh for white.
  for (int f = 0; f < 8; f++) {
    Bitboard right_files = (f + 1 < 8 ? file_mask[f + 1] : 0) | (f + 2 < 8 ? file_mask[f + 2] : 0);
    Bitboard left_files = (f - 1 >= 0 ? file_mask[f - 1] : 0) | (f - 2 >= 0 ? file_mask[f - 2] : 0);
    Bitboard black_ranks = rank_mask[1] | rank_mask[2], white_ranks = rank_mask[5] | rank_mask[6];
    hidden_passer_right[black][f] = right_files & black_ranks;
    hidden_passer_left[black][f] = left_files & black_ranks;
    hidden_passer_right[white][f] = right_files & white_ranks;
    hidden_passer_left[white][f] = left_files & white_ranks;
  }
  second_step_ranks[black] = rank_mask[5];
  second_step_ranks[white] = rank_mask[2];
  not_file_a = ~file_mask[0];
  not_file_h = ~file_mask[7];
  files_b_to_g = ~(file_mask[0] | file_mask[7]);
  inner_squares = files_b_to_g & ~(rank_mask[0] | rank_mask[7]);
  dark_squares = 0;
  // Rank and file indices with an even sum are dark, starting with a1 at 0 + 0.
  for (Square s = 0; s < 64; s++)
    if ((RankOf(s) + FileOf(s)) % 2 == 0) dark_squares |= set_mask[s];
}

// The evaluation masks come last because they read the bit masks and rays; repeated calls return
// at once, which also keeps the random stream from advancing and changing the hash keys.
void InitializeBoardTables() {
  static bool filled = false;
  if (filled) return;
  filled = true;
  FillMagicTables();
  FillBitMasks();
  FillHashKeys();
  FillAttackTables();
  FillEvalMasks();
}
