/*
 * Keeps the tunable search and evaluation weights as plain globals and describes them in a
 * numbered table of pointers, through which listing, saving, capturing and restoring reach them.
 * At start-up the table is filled first and the defaults are written next. Later changes go
 * straight into the globals, so the search and evaluation see them at once. Whatever may alter the
 * king safety vectors must end by rebuilding KingSafetyTable, which is derived from them.
 */
#include "eval/personality.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/search_block.h"
#include "eval/evaluate.h"
#include "notation/emit.h"
#include "platform/files.h"

int32_t check_extension_plies, null_move_plies, razor_margin, frontier_margin, pre_frontier_margin,
    lmr_min_remaining, lmr_plies;
int32_t pawn_value, knight_value, bishop_value, rook_value, queen_value;
int32_t bad_trade_bonus;
// Pairs like this one hold the middlegame value at kMg and the endgame value at kEg.
int32_t wtm_bonus[2];
int32_t draw_value;
// Has no slot in the term table and is not touched by ResetPersonality, so it is neither saved,
// captured nor reset with the weights.
int32_t side_draw_value[2];
int32_t skill_level;

// Indexed by phase, side and square. The term table exposes it as one flat run of 256 values, so
// the order of the dimensions is also the order in saved files.
int32_t pawn_pst[2][2][64];
int32_t connected_passed_pawn[2];
int32_t passed_pawn_value[2][2][8];
int32_t blockaded_passed_pawn[2][2][8];
int32_t pawn_duo[2], pawn_isolated[2], pawn_weak[2];
int32_t pawn_can_promote;
int32_t outside_passed_pawn[2], hidden_passed_pawn[2], doubled_pawn[2];

int32_t knight_pst[2][2][64];
int32_t knight_outpost[2][64];
int32_t knight_king_tropism[8];
int32_t knight_mobility[4];

int32_t bishop_pst[2][2][64];
int32_t bishop_king_tropism[8];
int32_t bishop_mobility[4], bishop_pair_mobility[4];
int32_t bishop_wing_pawns[2];
int32_t bishop_trapped;

int32_t rook_open_file[2];
int32_t rook_king_tropism[8];
int32_t rook_mobility[4];
int32_t rook_half_open_file[2], rook_on_seventh[2], rook_behind_passed_pawn[2];
int32_t rook_trapped;

int32_t queen_pst[2][2][64];
int32_t queen_king_tropism[8];

// These have no phase dimension, only side and square; the king evaluation adds them to the
// endgame score alone.
int32_t king_pst_normal[2][64], king_pst_kside[2][64], king_pst_qside[2][64];
// Their 16 entries are the rows and columns of KingSafetyTable, so the sizes have to change
// together.
int32_t king_safety_shield[16], king_safety_tropism[16];
int32_t king_safe_open_file[8], king_safe_half_open_file[8];
int32_t king_king_tropism;
int32_t trojan_horse_threat;

int32_t development_thematic, development_losing_castle, development_not_castled;

// Indexed by term number, with gaps. A slot that was never filled has a null description, which is
// how the loops below recognise and skip it.
PersonalityTerm PersonalityTermTable[kPersonalitySlots];

namespace {

constexpr const char* kVersionText = "22.8 QX";

// White's halves, rank 1 first, files a to h.
constexpr int32_t kPawnWhite[64] = {
    0,  0,  0,  0,   0,   0,  0,  0,   //
    0,  0,  0,  -12, -12, 0,  0,  0,   //
    1,  1,  1,  10,  10,  1,  1,  1,   //
    3,  3,  3,  13,  13,  3,  3,  3,   //
    6,  6,  6,  16,  16,  6,  6,  6,   //
    10, 10, 10, 30,  30,  10, 10, 10,  //
    70, 70, 70, 70,  70,  70, 70, 70,  //
    0,  0,  0,  0,   0,   0,  0,  0};
constexpr int32_t kKnightWhite[64] = {
    -20, -20, -20, -20, -20, -20, -20, -20,  //
    0,   0,   0,   0,   0,   0,   0,   0,    //
    0,   0,   16,  14,  14,  16,  0,   0,    //
    0,   10,  18,  20,  20,  18,  10,  0,    //
    0,   12,  20,  24,  24,  20,  12,  0,    //
    0,   12,  20,  24,  24,  20,  12,  0,    //
    0,   10,  16,  20,  20,  16,  10,  0,    //
    -30, -20, -20, -10, -10, -20, -20, -30};
constexpr int32_t kBishopWhite[64] = {
    -10, -10, -8, -6, -6, -8, -10, -10,  //
    0,   8,   6,  8,  8,  6,  8,   0,    //
    2,   6,   12, 10, 10, 12, 6,   2,    //
    4,   8,   10, 16, 16, 10, 8,   4,    //
    4,   8,   10, 16, 16, 10, 8,   4,    //
    2,   6,   12, 10, 10, 12, 6,   2,    //
    0,   8,   6,  8,  8,  6,  8,   0,    //
    0,   0,   2,  4,  4,  2,  0,   0};
constexpr int32_t kQueenWhite[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 4, 4, 4, 4, 0, 0,  //
    0, 4, 4, 6, 6, 4, 4, 0,  //
    0, 4, 6, 8, 8, 6, 4, 0,  //
    0, 4, 6, 8, 8, 6, 4, 0,  //
    0, 4, 4, 6, 6, 4, 4, 0,  //
    0, 0, 4, 4, 4, 4, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0};
constexpr int32_t kKnightOutpostWhite[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 1, 4, 4, 4, 4, 1, 0,  //
    0, 2, 6, 8, 8, 6, 2, 0,  //
    0, 1, 4, 4, 4, 4, 1, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0};
constexpr int32_t kKingNormalWhite[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,  //
    -40, -10, -10, -10, -10, -10, -10, -40,  //
    -40, -10, 20,  20,  20,  20,  -10, -40,  //
    -40, -10, 40,  40,  40,  40,  -10, -40,  //
    -40, -10, 60,  60,  60,  60,  -10, -40,  //
    -40, -10, 60,  60,  60,  60,  -10, -40,  //
    -40, -10, -10, -10, -10, -10, -10, -40,  //
    -40, -40, -40, -40, -40, -40, -40, -40};
// Files a, b and c hold -60, -40 and -20 on every rank, which pulls the king towards the only wing
// that has pawns. The queenside table is the same one mirrored file by file.
constexpr int32_t kKingKsideWhite[64] = {
    -60, -40, -20, -20, -20, -20, -20, -20,  //
    -60, -40, -20, 0,   0,   0,   0,   0,    //
    -60, -40, -20, 20,  20,  20,  20,  20,   //
    -60, -40, -20, 20,  40,  40,  40,  40,   //
    -60, -40, -20, 20,  60,  60,  60,  40,   //
    -60, -40, -20, 20,  60,  60,  60,  40,   //
    -60, -40, -20, 20,  40,  40,  40,  40,   //
    -60, -40, -20, -20, -20, -20, -20, -20};
constexpr int32_t kKingQsideWhite[64] = {
    -20, -20, -20, -20, -20, -20, -40, -60,  //
    0,   0,   0,   0,   0,   -20, -40, -60,  //
    20,  20,  20,  20,  20,  -20, -40, -60,  //
    40,  40,  40,  40,  20,  -20, -40, -60,  //
    40,  60,  60,  60,  20,  -20, -40, -60,  //
    40,  60,  60,  60,  20,  -20, -40, -60,  //
    40,  40,  40,  40,  20,  -20, -40, -60,  //
    -20, -20, -20, -20, -20, -20, -40, -60};
// Indexed by rank from 0, so a pawn on its fourth rank earns 20 and one on its seventh 200.
constexpr int32_t kPassedPawnWhite[8] = {0, 0, 0, 20, 80, 120, 200, 0};
// Exactly half of the passed pawn values, so by default a blockaded pawn keeps half of its rank
// bonus.
constexpr int32_t kBlockadeWhite[8] = {0, 0, 0, 10, 40, 60, 100, 0};

// Both phases get the same numbers. Black's square is found by s ^ 56, which flips the rank and
// keeps the file: e2 is 12 and 12 ^ 56 = 52 is e7.
void FillPieceSquare(int32_t table[2][2][64], const int32_t* white_half) {
  for (int phase = 0; phase < 2; phase++)
    for (int s = 0; s < 64; s++) {
      table[phase][white][s] = white_half[s];
      table[phase][black][s ^ 56] = white_half[s];
    }
}

void FillSideSquare(int32_t table[2][64], const int32_t* white_half) {
  for (int s = 0; s < 64; s++) {
    table[white][s] = white_half[s];
    table[black][s ^ 56] = white_half[s];
  }
}

// Ranks are mirrored with 7 - r, so White's value for rank index 6 lands at index 1 for Black,
// where a black pawn is equally close to promotion.
void FillRankTable(int32_t table[2][2][8], const int32_t* white_ranks) {
  for (int phase = 0; phase < 2; phase++)
    for (int r = 0; r < 8; r++) {
      table[phase][white][r] = white_ranks[r];
      table[phase][black][7 - r] = white_ranks[r];
    }
}

// N is deduced from the array and from the list, so a list with the wrong number of values does
// not compile.
template <int N>
void FillVector(int32_t (&vector)[N], const int32_t (&values)[N]) {
  for (int i = 0; i < N; i++) vector[i] = values[i];
}

void SetPair(int32_t pair[2], int32_t mg, int32_t eg) {
  pair[kMg] = mg;
  pair[kEg] = eg;
}

// The number is used as an index without a check, so it must be below kPersonalitySlots. Using a
// number twice silently replaces the earlier term.
void Slot(int n, const char* description, int type, int size, int32_t* value) {
  PersonalityTermTable[n] = {description, type, size, value};
}

// Term numbers are written into personality files, so renumbering a term changes what an existing
// file means. Sizes count int32 values, not bytes: 256 is 2 phases * 2 sides * 64 squares, 128 is
// 2 sides * 64 and 32 is 2 * 2 * 8 ranks. A scalar has size 0 but still owns one value, and
// headers have no value pointer.
void FillTermTable() {
  Slot(0, "search options", TermHeader, 0, nullptr);
  Slot(1, "check extension", TermScalar, 0, &check_extension_plies);
  Slot(2, "null-move reduction", TermScalar, 0, &null_move_plies);
  Slot(3, "razoring margin", TermScalar, 0, &razor_margin);
  Slot(4, "futility margin", TermScalar, 0, &frontier_margin);
  Slot(5, "extended futility margin", TermScalar, 0, &pre_frontier_margin);
  Slot(6, "LMR min distance to frontier", TermScalar, 0, &lmr_min_remaining);
  Slot(7, "LMR reduction", TermScalar, 0, &lmr_plies);
  Slot(10, "raw piece values", TermHeader, 0, nullptr);
  Slot(11, "pawn value", TermScalar, 0, &pawn_value);
  Slot(12, "knight value", TermScalar, 0, &knight_value);
  Slot(13, "bishop value", TermScalar, 0, &bishop_value);
  Slot(14, "rook value", TermScalar, 0, &rook_value);
  Slot(15, "queen value", TermScalar, 0, &queen_value);
  Slot(20, "miscellaneous scoring values", TermHeader, 0, nullptr);
  Slot(21, "bad trade bonus/penalty", TermScalar, 0, &bad_trade_bonus);
  Slot(22, "wtm bonus", TermPhasePair, 2, wtm_bonus);
  Slot(23, "draw score", TermScalar, 0, &draw_value);
  Slot(24, "skill level setting", TermScalar, 0, &skill_level);
  Slot(30, "pawn evaluation", TermHeader, 0, nullptr);
  // The pointer to the first element stands for all four boards in a row. White's middlegame board
  // starts at offset 64 and its endgame board at 192, which the listing relies on.
  Slot(31, "pawn piece/square table (white)", TermPieceSquare, 256, &pawn_pst[0][0][0]);
  // Holds one value per phase; the rank enters only in the passed pawn scoring, which multiplies
  // the pair by its advance factor.
  Slot(32, "connected passed pawn [rank]", TermPhasePair, 2, connected_passed_pawn);
  Slot(33, "passed pawn [rank]", TermRankTable, 32, &passed_pawn_value[0][0][0]);
  Slot(34, "blockading a passed pawn [rank]", TermRankTable, 32, &blockaded_passed_pawn[0][0][0]);
  Slot(35, "pawn duo", TermPhasePair, 2, pawn_duo);
  Slot(36, "pawn isolated", TermPhasePair, 2, pawn_isolated);
  Slot(37, "pawn weak", TermPhasePair, 2, pawn_weak);
  Slot(38, "pawn can promote", TermScalar, 0, &pawn_can_promote);
  Slot(39, "outside passed pawn", TermPhasePair, 2, outside_passed_pawn);
  Slot(40, "hidden passed pawn", TermPhasePair, 2, hidden_passed_pawn);
  Slot(41, "doubled pawn", TermPhasePair, 2, doubled_pawn);
  Slot(50, "knight scoring", TermHeader, 0, nullptr);
  Slot(51, "knight piece/square table (white)", TermPieceSquare, 256, &knight_pst[0][0][0]);
  Slot(52, "knight outpost [square]", TermSideSquare, 128, &knight_outpost[0][0]);
  Slot(53, "knight king tropism [distance]", TermVector, 8, knight_king_tropism);
  Slot(54, "knight mobility", TermVector, 4, knight_mobility);
  Slot(60, "bishop scoring", TermHeader, 0, nullptr);
  Slot(61, "bishop piece/square table (white)", TermPieceSquare, 256, &bishop_pst[0][0][0]);
  Slot(62, "bishop king tropism [distance]", TermVector, 8, bishop_king_tropism);
  Slot(63, "bishop mobility/square table", TermVector, 4, bishop_mobility);
  Slot(64, "bishop mobility/square (pair)", TermVector, 4, bishop_pair_mobility);
  Slot(65, "bishop with wing pawns", TermPhasePair, 2, bishop_wing_pawns);
  Slot(66, "bishop trapped", TermScalar, 0, &bishop_trapped);
  Slot(70, "rook scoring", TermHeader, 0, nullptr);
  Slot(71, "rook open file", TermPhasePair, 2, rook_open_file);
  Slot(72, "rook king tropism [distance]", TermVector, 8, rook_king_tropism);
  Slot(73, "rook mobility/square table", TermVector, 4, rook_mobility);
  Slot(74, "rook half open file", TermPhasePair, 2, rook_half_open_file);
  Slot(75, "rook on 7th", TermPhasePair, 2, rook_on_seventh);
  Slot(76, "rook behind passed pawn", TermPhasePair, 2, rook_behind_passed_pawn);
  Slot(77, "rook trapped", TermScalar, 0, &rook_trapped);
  Slot(80, "queen scoring", TermHeader, 0, nullptr);
  Slot(81, "queen piece/square table (white)", TermPieceSquare, 256, &queen_pst[0][0][0]);
  Slot(82, "queen king tropism [distance]", TermVector, 8, queen_king_tropism);
  Slot(90, "king scoring", TermHeader, 0, nullptr);
  Slot(91, "king piece/square normal", TermSideSquare, 128, &king_pst_normal[0][0]);
  Slot(92, "king piece/square kside pawns", TermSideSquare, 128, &king_pst_kside[0][0]);
  Slot(93, "king piece/square qside pawns", TermSideSquare, 128, &king_pst_qside[0][0]);
  Slot(94, "king safety pawn-shield vector", TermVector, 16, king_safety_shield);
  Slot(95, "king safety tropism vector", TermVector, 16, king_safety_tropism);
  Slot(96, "king safe open file [file]", TermVector, 8, king_safe_open_file);
  Slot(97, "king safe half-open file [file]", TermVector, 8, king_safe_half_open_file);
  Slot(98, "king king tropism (endgame)", TermScalar, 0, &king_king_tropism);
  Slot(99, "king safety trojan horse threat", TermScalar, 0, &trojan_horse_threat);
  Slot(110, "development scoring", TermHeader, 0, nullptr);
  Slot(111, "development thematic", TermScalar, 0, &development_thematic);
  Slot(112, "development losing castle rights", TermScalar, 0, &development_losing_castle);
  Slot(113, "development not castled", TermScalar, 0, &development_not_castled);
}

// The values a term may take; a value outside them is refused. Terms that act as divisors or
// scale factors would corrupt every score that uses them, depths beyond the deepest ply mean
// nothing, and any other weight beyond a hundred pawns either way would carry scores into the
// range of mates.
struct TermRangeRow {
  int term;
  PersonalityTermRange range;
};
// The last valid ply index, used as the upper limit for the terms that count plies.
constexpr int32_t kDeepestPly = kMaxPly - 1;
// Only the exceptions are listed; a term missing here gets the general weight range. A new term
// that is used as a divisor, a percentage or a depth needs its own row.
constexpr TermRangeRow kTermRanges[] = {{1, {0, kDeepestPly}},  {2, {0, kDeepestPly}}, {6, {0, kDeepestPly}},
                                        {7, {0, kDeepestPly}},  {11, {1, 1000}},       {24, {1, 100}}};
constexpr PersonalityTermRange kWeightRange = {-kPersonalityWeightLimit, kPersonalityWeightLimit};

// Runs during static initialisation, before main. The comma operator fixes the order, table first
// and defaults second. Initialisers in other source files may run earlier and would then still see
// zero weights, so they must not read them.
const int kStartupFill = (FillTermTable(), ResetPersonality(), 0);

}  // namespace

// Puts back every term that has a slot in the table, including those that SetSkillLevel reduced.
// The imbalance table is separate and has its own reset.
void ResetPersonality() {
  check_extension_plies = 1;
  null_move_plies = 3;
  razor_margin = 300;
  frontier_margin = 125;
  pre_frontier_margin = 300;
  lmr_min_remaining = 1;
  lmr_plies = 1;
  pawn_value = 100;
  knight_value = 325;
  bishop_value = 325;
  rook_value = 500;
  queen_value = 970;
  bad_trade_bonus = 90;
  SetPair(wtm_bonus, 5, 8);
  draw_value = 1;
  skill_level = 100;

  FillPieceSquare(pawn_pst, kPawnWhite);
  // These are multiplied by the advance factor: on the sixth rank, where it is 12, a connected
  // passed pawn adds 12 in the middlegame and 36 in the endgame.
  SetPair(connected_passed_pawn, 1, 3);
  FillRankTable(passed_pawn_value, kPassedPawnWhite);
  FillRankTable(blockaded_passed_pawn, kBlockadeWhite);
  SetPair(pawn_duo, 4, 8);
  SetPair(pawn_isolated, 12, 18);
  SetPair(pawn_weak, 16, 24);
  pawn_can_promote = 525;
  SetPair(outside_passed_pawn, 20, 60);
  SetPair(hidden_passed_pawn, 0, 40);
  SetPair(doubled_pawn, 5, 6);

  FillPieceSquare(knight_pst, kKnightWhite);
  FillSideSquare(knight_outpost, kKnightOutpostWhite);
  // The king tropism vectors have eight entries because the distance between two squares of the
  // board runs from 0 to 7.
  FillVector(knight_king_tropism, {0, 3, 3, 2, 1, 0, 0, 0});
  FillVector(knight_mobility, {1, 2, 3, 4});

  FillPieceSquare(bishop_pst, kBishopWhite);
  FillVector(bishop_king_tropism, {0, 2, 2, 1, 0, 0, 0, 0});
  FillVector(bishop_mobility, {1, 2, 3, 4});
  FillVector(bishop_pair_mobility, {2, 3, 4, 5});
  SetPair(bishop_wing_pawns, 18, 36);
  bishop_trapped = 174;

  SetPair(rook_open_file, 40, 20);
  FillVector(rook_king_tropism, {0, 4, 3, 2, 1, 1, 1, 1});
  FillVector(rook_mobility, {1, 2, 3, 4});
  SetPair(rook_half_open_file, 10, 10);
  SetPair(rook_on_seventh, 20, 40);
  SetPair(rook_behind_passed_pawn, 10, 36);
  rook_trapped = 60;

  FillPieceSquare(queen_pst, kQueenWhite);
  FillVector(queen_king_tropism, {0, 6, 5, 4, 3, 2, 2, 2});

  FillSideSquare(king_pst_normal, kKingNormalWhite);
  FillSideSquare(king_pst_kside, kKingKsideWhite);
  FillSideSquare(king_pst_qside, kKingQsideWhite);
  // Grows evenly by 7 for each shelter defect, from 0 to 105.
  for (int i = 0; i < 16; i++) king_safety_shield[i] = 7 * i;
  // Nearly flat up to 5 and steep after that, so a few attackers cost little and many cost a lot.
  // With no shelter defects the king safety penalty is 9 at index 5 and 360 at index 15; with 15
  // defects the latter becomes 927.
  FillVector(king_safety_tropism, {0, 1, 2, 3, 4, 5, 11, 20, 32, 47, 65, 86, 110, 137, 167, 200});
  // Indexed by file, and used as the whole defect count of a file on which neither side has a
  // pawn.
  FillVector(king_safe_open_file, {6, 5, 4, 4, 4, 4, 5, 6});
  // Counted in full when the side's own pawn is missing, but halved when only the enemy's is: an
  // own pawn at home on g2 facing no enemy pawn gives 4 / 2 = 2 defects.
  FillVector(king_safe_half_open_file, {4, 4, 3, 3, 3, 3, 4, 4});
  king_king_tropism = 10;
  trojan_horse_threat = 600;

  development_thematic = 12;
  development_losing_castle = 20;
  development_not_castled = 20;

  // Has to come after both king safety vectors are set, since it reads them.
  BuildKingSafetyTable();
}

// Does not check that n names an existing term; an empty slot number also gets the general weight
// range.
PersonalityTermRange RangeOfPersonalityTerm(int n) {
  for (const TermRangeRow& row : kTermRanges)
    if (row.term == n) return row.range;
  return kWeightRange;
}

// The result lives in one static buffer that the next call overwrites, so use it before asking for
// another and do not call this from several threads. Text beyond 63 characters is cut off.
const char* PaddedTermDescription(const char* description) {
  static char text[64];
  std::snprintf(text, sizeof(text), "%-*s", kDescriptionWidth, description);
  return text;
}

// The caller must pass a valid term number and as many values as the term holds, already checked
// against its range. Values are copied in storage order with no mirroring, so a piece-square term
// needs both phases and both sides in full. A header has size 0 and copies nothing.
void StorePersonalityTerm(int n, const int32_t* values) {
  PersonalityTerm& term = PersonalityTermTable[n];
  const int count = term.type == TermScalar ? 1 : term.size;
  for (int i = 0; i < count; i++) term.value[i] = values[i];
  // Rebuilt whichever term changed, which avoids a special case for the two vectors that feed it.
  BuildKingSafetyTable();
}

// Scales the current values, not the defaults, so repeated calls compound. At skill 50 a null-move
// reduction of 3 becomes 1, and a second call at 50 makes it 0. A term of 1 drops to 0 at any
// skill below 100. Passing 100 later brings nothing back; ResetPersonality does.
void SetSkillLevel(int skill) {
  skill_level = skill;
  check_extension_plies = check_extension_plies * skill / 100;
  null_move_plies = null_move_plies * skill / 100;
  lmr_plies = lmr_plies * skill / 100;
}

// The ending is added only when the name does not contain it anywhere, so "fast" becomes
// "fast.cpf". A name that does not fit in room yields false, and full must then not be used
// because it may be cut short.
bool PersonalityFileName(const char* name, char* full, size_t room) {
  int length = std::strstr(name, ".cpf") ? std::snprintf(full, room, "%s", name)
                                         : std::snprintf(full, room, "%s.cpf", name);
  return length >= 0 && static_cast<size_t>(length) < room;
}

namespace {

void PrintValueRow(const int32_t* values) {
  for (int i = 0; i < 8; i++) PrintDirect("%3d ", values[i]);
}

void PrintPhaseHeadings() {
  PrintDirect("    ----------- Middlegame -----------   ");
  PrintDirect("    ------------- Endgame -----------\n");
}

// Each pointer leads to 64 values with rank 1 first. Rows are printed from the eighth rank down,
// starting at offset 56, so the output reads like a board seen from White's side.
void PrintBoardHalves(const int32_t* left, const int32_t* right) {
  PrintPhaseHeadings();
  for (int n = 8; n >= 1; n--) {
    PrintDirect("    ");
    PrintValueRow(left + (n - 1) * 8);
    PrintDirect("  |  %d  |", n);
    PrintDirect("  ");
    PrintValueRow(right + (n - 1) * 8);
    PrintDirect("\n");
  }
  PrintDirect("    ----------------------------------       ---------------------------------\n");
  PrintDirect("      a   b   c   d   e   f   g   h        ");
  PrintDirect("      a   b   c   d   e   f   g   h\n");
}

}  // namespace

void ListPersonalityTerms() {
  PrintDirect("\n");
  for (int n = 0; n < kPersonalitySlots; n++) {
    const PersonalityTerm& term = PersonalityTermTable[n];
    if (!term.description) continue;
    // Points into the shared buffer of PaddedTermDescription and stays valid for this pass of the
    // loop, as nothing below calls that function again.
    const char* name = PaddedTermDescription(term.description);
    switch (term.type) {
      case TermHeader:
        PrintDirect("==================================================\n");
        PrintDirect("=         %s  =\n", name);
        PrintDirect("==================================================\n");
        break;
      case TermScalar:
        PrintDirect("%3d  %s %7d\n", n, name, term.value[0]);
        break;
      case TermPhasePair:
        PrintDirect("%3d  %s %7d (mg) %7d (eg)\n", n, name, term.value[0], term.value[1]);
        break;
      default:
        PrintDirect("%3d  %s\n", n, name);
        if (term.type == TermVector) {
          for (int i = 0; i < 4 && i < term.size; i++) PrintDirect("%3d ", term.value[i]);
          PrintDirect("\n");
        } else if (term.type == TermRankTable) {
          PrintPhaseHeadings();
          PrintDirect("    ");
          PrintValueRow(term.value);
          PrintDirect("  |     |");
          PrintDirect("  ");
          PrintValueRow(term.value + 16);
          PrintDirect("\n");
        } else if (term.type == TermSideSquare) {
          PrintBoardHalves(term.value, term.value + 64);
        } else if (term.type == TermPieceSquare) {
          // Skips Black's boards at offsets 0 and 128, which by default only mirror White's.
          PrintBoardHalves(term.value + 64, term.value + 192);
        }
        break;
    }
  }
  PrintDirect("\n");
}

int SavePersonalityFile(const char* name) {
  char full[kPersonalityFileNameRoom];
  // A name that is too long and a file that cannot be opened take the same path: a message and a
  // return of 0, with nothing written.
  FILE* file = PersonalityFileName(name, full, sizeof(full)) ? OpenFileWithoutWaiting(full, "wb") : nullptr;
  if (!file) {
    PrintDirect("ERROR.  Unable to open %s for writing\n", name);
    return 0;
  }
  PrintDirect("saving to file \"%s\"\n", full);
  std::fprintf(file, "# Morvik v%s personality file\n", kVersionText);
  for (int n = 0; n < kPersonalitySlots; n++) {
    const PersonalityTerm& term = PersonalityTermTable[n];
    // Headers have a description but no value, so they are left out along with the empty slots.
    if (!term.description || !term.value) continue;
    // Scalars have size 0 and would write no value at all in the loop of the other branch.
    if (term.size <= 1) {
      std::fprintf(file, "personality %3d %7d\n", n, term.value[0]);
    } else {
      std::fprintf(file, "personality %3d ", n);
      // Values go out in storage order, the same order in which StorePersonalityTerm takes them.
      for (int i = 0; i < term.size; i++) std::fprintf(file, "%d ", term.value[i]);
      std::fprintf(file, "\n");
    }
  }
  std::fprintf(file, "exit\n");
  std::fclose(file);
  return 1;
}

// Joins the values of all terms in slot order without recording any term numbers, so the list can
// only be read back by RestorePersonality with the same term table.
std::vector<int32_t> CapturePersonality() {
  std::vector<int32_t> values;
  for (const PersonalityTerm& term : PersonalityTermTable)
    if (term.description && term.value) values.insert(values.end(), term.value, term.value + (term.size > 1 ? term.size : 1));
  return values;
}

// Walks the table by the same rules as CapturePersonality; if the two ever skip or count terms
// differently, values land in the wrong weights.
void RestorePersonality(const std::vector<int32_t>& values) {
  size_t at = 0;
  for (const PersonalityTerm& term : PersonalityTermTable) {
    if (!term.description || !term.value) continue;
    const size_t count = term.size > 1 ? static_cast<size_t>(term.size) : 1;
    // A list that is too short ends the walk at the first term it cannot fill completely. Earlier
    // terms keep their new values, later ones stay as they were, and an empty list changes none of
    // them.
    if (at + count > values.size()) break;
    std::copy(values.begin() + static_cast<long>(at), values.begin() + static_cast<long>(at + count), term.value);
    at += count;
  }
  // Also reached after an early stop, so the derived table matches whatever was restored.
  BuildKingSafetyTable();
}
