// Tables the position indexers read: fixed tables (compile-time data) and the support tables
// that BuildIndexSupportTables fills once.
#pragma once
#include <array>
#include <cstdint>

#include "tablebases/index/indexer.h"

// Board kinds: tables with pawns (mirror in the d/e line only) and pawnless tables (eight symmetries).
constexpr int kPawnKind = 0;
constexpr int kPawnlessKind = 1;
constexpr int kPawnPairs = 1806;
constexpr int kPawnlessPairs = 462;
constexpr int kNoPair = 4000;      // KingPairTable entry of squares that form no pair
constexpr int kNotAllowed = 255;   // SquareEnumeration entry of a square a man may not take

// Enumeration types: 0 pawn of the side not to move, 1 pawn of the side to move, 2 knight,
// 3 bishop, 4 rook, 5 queen (2-5 are men of the side to move).
constexpr int kEnumerationTypes = 6;

constexpr int FileOfSquare(int s) { return s & 7; }
constexpr int RankOfSquare(int s) { return s >> 3; }
constexpr int PairCount(int kind) { return kind == kPawnKind ? kPawnPairs : kPawnlessPairs; }

// ---- fixed tables ----
inline constexpr std::array<int32_t, 64> FileMirrorMask = [] {
  std::array<int32_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOfSquare(s) >= 4 ? 7 : 0;
  return t;
}();
inline constexpr std::array<int32_t, 2> FlipMask = {0, 56};
inline constexpr std::array<int32_t, 64> QuadrantMask = [] {
  std::array<int32_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = (FileOfSquare(s) >= 4 ? 7 : 0) ^ (RankOfSquare(s) >= 4 ? 56 : 0);
  return t;
}();
// a1 b1 c1 d1 b2 c2 d2 c3 d3 d4.
inline constexpr std::array<uint8_t, 64> TriangleFlags = [] {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOfSquare(s) <= 3 && RankOfSquare(s) <= FileOfSquare(s);
  return t;
}();
inline constexpr std::array<uint8_t, 64> OffDiagonalFlags = [] {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOfSquare(s) != RankOfSquare(s);
  return t;
}();
inline constexpr std::array<uint8_t, 64> LowerHalfFlags = [] {
  std::array<uint8_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOfSquare(s) >= RankOfSquare(s);
  return t;
}();
inline constexpr std::array<int32_t, 64> DiagonalReflection = [] {
  std::array<int32_t, 64> t{};
  for (int s = 0; s < 64; s++) t[s] = FileOfSquare(s) * 8 + RankOfSquare(s);
  return t;
}();

constexpr bool KingsTouch(int a, int b) {
  int df = FileOfSquare(a) - FileOfSquare(b), dr = RankOfSquare(a) - RankOfSquare(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// [kind][king of the side to move][other king], both normalised: pair number or kNoPair.
using KingPairs = std::array<std::array<std::array<int16_t, 64>, 64>, 2>;
inline constexpr KingPairs KingPairTable = [] {
  KingPairs t{};
  for (int kind = 0; kind < 2; kind++) {
    int next = 0;
    for (int r = 0; r < 64; r++)
      for (int c = 0; c < 64; c++) {
        bool first_ok = kind == kPawnKind ? FileOfSquare(r) <= 3 : TriangleFlags[r] == 1;
        bool second_ok = !KingsTouch(r, c) && (kind == kPawnKind || OffDiagonalFlags[r] || LowerHalfFlags[c]);
        t[kind][r][c] = static_cast<int16_t>(first_ok && second_ok ? next++ : kNoPair);
      }
  }
  return t;
}();

// ---- square enumeration ----
// A man of type t on k attacks a king on j whatever stands between (or is a pawn square at all).
constexpr bool TouchesKing(int t, int j, int k) {
  int df = FileOfSquare(j) - FileOfSquare(k), dr = RankOfSquare(j) - RankOfSquare(k);
  int af = df < 0 ? -df : df, ar = dr < 0 ? -dr : dr;
  switch (t) {
    case 1: return dr == 1 && af == 1;
    case 2: return (af == 1 && ar == 2) || (af == 2 && ar == 1);
    case 3: return af == 1 && ar == 1;
    case 4: return af + ar == 1;
    case 5: return af <= 1 && ar <= 1;
    default: return false;
  }
}

// Fills the 64 x 64 numbers and the 64 counts of type t: [king of the side not to move][square].
constexpr void BuildSquareEnumeration(int t, uint8_t (*enumeration)[64], uint8_t* counts) {
  for (int j = 0; j < 64; j++) {
    for (int k = 0; k < 64; k++) enumeration[j][k] = kNotAllowed;
    int n = 0;
    int first = t <= 1 ? 8 : 0, last = t <= 1 ? 55 : 63;
    for (int k = first; k <= last; k++) {
      if (k == j || TouchesKing(t, j, k)) continue;
      enumeration[j][k] = static_cast<uint8_t>(n++);
    }
    counts[j] = static_cast<uint8_t>(n);
  }
}

struct SquareTables {
  uint8_t enumeration[kEnumerationTypes][64][64];
  uint8_t counts[kEnumerationTypes][64];
};

constexpr SquareTables MakeSquareTables() {
  SquareTables tables{};
  for (int t = 0; t < kEnumerationTypes; t++) BuildSquareEnumeration(t, tables.enumeration[t], tables.counts[t]);
  return tables;
}

// ---- offsets tables ----
// Lead types of an offsets table, highest first; count 1 to 3.
struct LeadTypes {
  int count;
  int type[3];
};

constexpr int64_t Choose(int64_t n, int k) {
  if (n < k) return 0;
  return k == 1 ? n : k == 2 ? n * (n - 1) / 2 : n * (n - 1) * (n - 2) / 6;
}

// Placements of the lead men for the pair (r = king to move, c = other king).
constexpr int64_t PlacementsOfPair(const LeadTypes& lead, int r, int c, const uint8_t (*enumeration)[64][64],
                                   const uint8_t (*counts)[64]) {
  int64_t n[3] = {};
  for (int i = 0; i < lead.count; i++) {
    int t = lead.type[i];
    n[i] = counts[t][c] - (enumeration[t][c][r] != kNotAllowed ? 1 : 0);
  }
  const int* t = lead.type;
  switch (lead.count) {
    case 1: return n[0];
    case 2: return t[0] == t[1] ? Choose(n[0], 2) : n[0] * n[1];
    default:
      if (t[0] == t[1] && t[1] == t[2]) return Choose(n[0], 3);
      if (t[0] == t[1]) return Choose(n[0], 2) * n[2];
      if (t[1] == t[2]) return n[0] * Choose(n[1], 2);
      return n[0] * n[1] * n[2];
  }
}

// Running offsets per pair number, the total after the last pair; returns the total.
constexpr int64_t FillOffsetsTable(int kind, const LeadTypes& lead, const uint8_t (*enumeration)[64][64],
                                   const uint8_t (*counts)[64], int32_t* out) {
  int64_t sum = 0;
  for (int r = 0; r < 64; r++)
    for (int c = 0; c < 64; c++) {
      int p = KingPairTable[kind][r][c];
      if (p == kNoPair) continue;
      if (out) out[p] = static_cast<int32_t>(sum);
      sum += PlacementsOfPair(lead, r, c, enumeration, counts);
    }
  if (out) out[PairCount(kind)] = static_cast<int32_t>(sum);
  return sum;
}

// The offsets tables that are built, in build order: per kind, for t1 = 0..5 the one-man table,
// then the pairs (t1, t2) and within them the triples (t1, t2, t3); type 0 only alone; the
// pawnless kind only for types 2-5.
constexpr int kPawnOffsetsTables = 58;
constexpr int kPawnlessOffsetsTables = 34;

template <class Visit>
constexpr void ForEachOffsetsTable(int kind, Visit visit) {
  int lowest = kind == kPawnKind ? 1 : 2;
  for (int t1 = kind == kPawnKind ? 0 : 2; t1 <= 5; t1++) {
    visit(LeadTypes{1, {t1, 0, 0}});
    for (int t2 = t1 == 0 ? 0 : lowest; t2 <= t1; t2++) {
      visit(LeadTypes{2, {t1, t2, 0}});
      for (int t3 = t1 == 0 ? 0 : lowest; t3 <= t2; t3++) visit(LeadTypes{3, {t1, t2, t3}});
    }
  }
}

constexpr int OffsetsTableLength(int kind) { return PairCount(kind) + 1; }
constexpr int kOffsetPoolSize =
    kPawnOffsetsTables * OffsetsTableLength(kPawnKind) + kPawnlessOffsetsTables * OffsetsTableLength(kPawnlessKind);

// Start of a table in the offsets pool, or -1 when that table is not built.
constexpr int OffsetsTableStart(int kind, const LeadTypes& lead) {
  int start = kind == kPawnKind ? 0 : kPawnOffsetsTables * OffsetsTableLength(kPawnKind);
  int found = -1;
  ForEachOffsetsTable(kind, [&](const LeadTypes& t) {
    bool same = t.count == lead.count;
    for (int i = 0; i < t.count && same; i++) same = t.type[i] == lead.type[i];
    if (same) found = start;
    start += OffsetsTableLength(kind);
  });
  return found;
}

// Six enumerations of 4096 bytes and one int32 per pair of every offsets table.
static_assert(kIndexSupportTableBytes ==
              kEnumerationTypes * 4096 + (kPawnOffsetsTables * kPawnPairs + kPawnlessOffsetsTables * kPawnlessPairs) * 4);

// ---- support tables, filled by BuildIndexSupportTables ----
extern uint8_t SquareEnumeration[kEnumerationTypes][64][64];
extern uint8_t SquareCounts[kEnumerationTypes][64];
// Every offsets table; each holds one entry per pair number and the total after them.
extern int32_t index_offset_pool[kOffsetPoolSize];

// The offsets tables by their lead types (nullptr for a table that is not built).
const int32_t* KingPairOffsets(int kind, int t);
const int32_t* PiecePairOffsets(int kind, int t1, int t2);
const int32_t* PieceTripleOffsets(int kind, int t1, int t2, int t3);
