/*
 * Checks the precomputed attack, ray and evaluation tables against slow walks and hand-picked
 * squares. The fixture fills the tables before each test. Slider lookups and the between and
 * direction tables are compared with step-by-step versions, while the remaining tests spell out
 * the expected sets for single squares, above all at the board's edges.
 */
#include <gtest/gtest.h>

#include <random>

#include "board/board.h"

namespace {

class Tables : public ::testing::Test {
 protected:
  void SetUp() override { InitializeBoardTables(); }
};

TEST_F(Tables, SliderLookupsMatchRayWalkOnRandomOccupancies) {
  // The seed is fixed, so a failing occupancy comes up again on the next run.
  std::mt19937_64 random(12345);
  for (Square s = 0; s < 64; s++) {
    for (int k = 0; k < 2000; k++) {
      // ANDing two draws leaves each bit set one time in four, about 16 occupied squares, which is
      // closer to a real board than the 32 of a single draw.
      Bitboard occupied = random() & random();
      ASSERT_EQ(BishopAttacks(s, occupied), SlowBishopAttacks(s, occupied)) << s;
      ASSERT_EQ(RookAttacks(s, occupied), SlowRookAttacks(s, occupied)) << s;
    }
    ASSERT_EQ(RookAttacks(s, 0), SlowRookAttacks(s, 0));
    ASSERT_EQ(BishopAttacks(s, ~0ull), SlowBishopAttacks(s, ~0ull));
  }
}

TEST_F(Tables, RelevantMaskSizes) {
  // The bounds fit masks that leave out the last square of each ray. A rook has 6 + 6 = 12 squares
  // on a1 and 5 + 5 = 10 on d4; a bishop has 5 on b1 and 5 + 4 = 9 on d4.
  for (Square s = 0; s < 64; s++) {
    int b = CountBits(BishopMask(s)), r = CountBits(RookMask(s));
    EXPECT_GE(b, 5);
    EXPECT_LE(b, 9);
    EXPECT_GE(r, 10);
    EXPECT_LE(r, 12);
  }
}

// Squares strictly between a and b, walked one step at a time; -1 when they share no line.
int NaiveStep(Square a, Square b) {
  // One file counts 1 and one rank counts 8. From A1 to H8 both differences are 7, which gives 9;
  // from A1 to B3 they are 2 and 1, which fits no line and gives 0.
  int dr = RankOf(b) - RankOf(a), df = FileOf(b) - FileOf(a);
  if (a == b) return 0;
  if (dr == 0) return df > 0 ? 1 : -1;
  if (df == 0) return dr > 0 ? 8 : -8;
  if (dr == df) return dr > 0 ? 9 : -9;
  if (dr == -df) return dr > 0 ? 7 : -7;
  return 0;
}

TEST_F(Tables, BetweenAndDirectionsMatchNaiveWalk) {
  for (Square a = 0; a < 64; a++)
    for (Square b = 0; b < 64; b++) {
      int step = NaiveStep(a, b);
      ASSERT_EQ(directions[a][b], step) << a << " " << b;
      // All bits set stands for squares that share no line, and for a square paired with itself.
      // Neighbours on a line get 0 instead, since the walk then ends before its first step.
      Bitboard expected = ~0ull;
      if (step) {
        expected = 0;
        for (Square s = a + step; s != b; s += step) expected |= 1ull << s;
      }
      ASSERT_EQ(between[a][b], expected) << a << " " << b;
    }
}

TEST_F(Tables, EdgeCases) {
  // FindLowestBit returns 64 for an empty set, so these tables have an entry at that index and it
  // must be 0.
  EXPECT_EQ(set_mask[64], 0u);
  EXPECT_EQ(clear_mask[64], 0u);
  for (Bitboard* ray : {ray_north, ray_south, ray_east, ray_west, ray_north_east, ray_north_west, ray_south_east,
                        ray_south_west})
    EXPECT_EQ(ray[64], 0u);
  Bitboard diagonal = 0;
  for (Square s : {B2, C3, D4, E5, F6, G7}) diagonal |= 1ull << s;
  EXPECT_EQ(between[A1][H8], diagonal);
  EXPECT_EQ(between[A1][B3], ~0ull);
  EXPECT_EQ(between[A1][A1], ~0ull);
  EXPECT_EQ(directions[A1][H8], 9);
  EXPECT_EQ(pawn_attacks[white][E8], 0u);
  EXPECT_EQ(pawn_attacks[black][E1], 0u);
  EXPECT_EQ(pawn_attacks[white][E4], set_mask[D5] | set_mask[F5]);
  EXPECT_EQ(pawn_attacks[white][A2], set_mask[B3]);
  EXPECT_EQ(knight_attacks[A1], set_mask[B3] | set_mask[C2]);
  EXPECT_EQ(CountBits(king_attacks[E4]), 8);
  EXPECT_EQ(FindLowestBit(0), 64);
  EXPECT_EQ(FindHighestBit(0), 16);
  EXPECT_EQ(FindLowestBit(set_mask[H8] | set_mask[C3]), C3);
  EXPECT_EQ(FindHighestBit(set_mask[H8] | set_mask[C3]), H8);
  EXPECT_EQ(lsb16[0], 16);
  EXPECT_EQ(msb16[0], 16);
  EXPECT_EQ(lsb8[0], 8);
  // 0x90 is 1001 0000 in binary, so its highest bit is 7.
  EXPECT_EQ(msb8[0x90], 7);
}

TEST_F(Tables, OutsidePawnCounts) {
  // Turns a list of files into the bit set that indexes the table: files 0 and 7 give 1 + 128 =
  // 129.
  auto files = [](std::initializer_list<int> list) {
    int set = 0;
    for (int f : list) set |= 1 << f;
    return set;
  };
  struct Case {
    int mine, theirs, expected;
  } cases[] = {
      {files({0}), 0, 1},          {files({0, 1}), 0, 2}, {files({0, 7}), files({4}), 2},
      {files({0}), files({1}), 0}, {files({0}), files({2}), 1}, {files({0, 7}), files({0, 7}), 0},
      {0, files({3}), 0},          {files({2, 5}), 0, 2},
  };
  // A pawn on file 0 counts against an enemy on file 2 but not against one on file 1.
  for (const Case& c : cases) EXPECT_EQ(outside_pawn_counts[c.mine][c.theirs], c.expected) << c.mine << " " << c.theirs;
}

TEST_F(Tables, PawnSquareMasks) {
  auto region = [](int rank_low, int rank_high, int file_low, int file_high) {
    Bitboard set = 0;
    for (int r = rank_low; r <= rank_high; r++)
      for (int f = file_low; f <= file_high; f++) set |= set_mask[SquareAt(r, f)];
    return set;
  };
  EXPECT_EQ(pawn_square_masks[white][white][D4], region(3, 7, 0, 7));
  EXPECT_EQ(pawn_square_masks[white][black][D4], region(2, 7, 0, 7));
  // The pawn on A7 is taken as if on A6, five ranks from promotion, so the square covers ranks 0
  // to 5 and files 0 to 5.
  EXPECT_EQ(pawn_square_masks[black][black][A7], region(0, 5, 0, 5));
  // A pawn on its start rank counts one rank further.
  EXPECT_EQ(pawn_square_masks[white][white][H2], pawn_square_masks[white][white][H3]);
  EXPECT_EQ(pawn_square_masks[white][white][E1], 0u);
  EXPECT_EQ(pawn_square_masks[black][white][E8], 0u);
}

TEST_F(Tables, EvaluationMasks) {
  EXPECT_EQ(passed_pawn_masks[white][A7], set_mask[A8] | set_mask[B8]);
  EXPECT_EQ(passed_pawn_masks[black][H2], set_mask[H1] | set_mask[G1]);
  // White's span runs south from the neighbouring files, while its passed pawn mask above runs
  // north.
  EXPECT_EQ(pawn_attack_spans[white][E4], ray_south[D4] | ray_south[F4]);
  EXPECT_EQ(pawn_attack_spans[black][E1], 0u);
  EXPECT_EQ(adjacent_files[A5], file_mask[1]);
  EXPECT_EQ(beside_masks[E4], set_mask[D4] | set_mask[F4]);
  EXPECT_EQ(beside_masks[H5], set_mask[G5]);
  EXPECT_EQ(beside_masks[E3], 0u);
  EXPECT_EQ(duo_masks[A2], set_mask[B2]);
  EXPECT_EQ(connected_masks[A2], set_mask[B1] | set_mask[B2] | set_mask[B3]);
  EXPECT_EQ(duo_masks[E1], 0u);
  EXPECT_EQ(hidden_passer_right[white][6], (set_mask[H6] | set_mask[H7]));
  EXPECT_EQ(hidden_passer_left[black][1], (set_mask[A2] | set_mask[A3]));
  EXPECT_EQ(CountBits(inner_squares), 36);
  EXPECT_TRUE(dark_squares & set_mask[A1]);
  EXPECT_FALSE(dark_squares & set_mask[H1]);
  EXPECT_EQ(second_step_ranks[white], rank_mask[2]);
  EXPECT_EQ(second_step_ranks[black], rank_mask[5]);
}

}  // namespace
