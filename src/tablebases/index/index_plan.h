// The index rule of every table side, worked out at compile time from the table's name: which
// slots are read, the lead groups and their offsets table, and the digits of the other men with
// the squares each skips and its range. index_rule.h turns a plan into straight-line code.
#pragma once
#include <cstdint>

#include "tablebases/index/index_tables.h"
#include "tablebases/index/table_names.h"

// Piece types as in the board: 1 pawn .. 5 queen.
constexpr int kPawnType = 1, kKnightType = 2, kQueenType = 5;

// Men of a table besides the kings: [0] first-named side, [1] second-named; counts by piece type.
struct TableMaterial {
  int men[2][6];
};

constexpr int PieceTypeOfLetter(char c) {
  switch (c) {
    case 'p': return 1;
    case 'n': return 2;
    case 'b': return 3;
    case 'r': return 4;
    case 'q': return 5;
    default: throw "not a table letter";
  }
}

constexpr TableMaterial MaterialOf(const TableName& name) {
  TableMaterial m{};
  int side = -1;
  for (int i = 0; name.text[i] != '\0'; i++) {
    if (name.text[i] == 'k') side++;
    else m.men[side][PieceTypeOfLetter(name.text[i])]++;
  }
  return m;
}

constexpr int MenOf(const TableMaterial& m, int side) {
  int n = 0;
  for (int t = kPawnType; t <= kQueenType; t++) n += m.men[side][t];
  return n;
}
constexpr bool HasPawns(const TableMaterial& m) { return m.men[0][kPawnType] + m.men[1][kPawnType] > 0; }
constexpr bool SameMen(const TableMaterial& m) {
  for (int t = kPawnType; t <= kQueenType; t++)
    if (m.men[0][t] != m.men[1][t]) return false;
  return true;
}

// The frame: normalised squares of the list slots (first list 0-15, second 16-31), then the
// squares of an en-passant capture.
constexpr int kListSlots = 16;
constexpr int kKingSlot = 15;
constexpr int kFrameEnPassant = 32;   // the square passed over
constexpr int kFrameOrigin = 33;      // the pushed pawn's start square
constexpr int kFrameCapturer = 34;
constexpr int kFrameMoverPawns = 35;  // the mover's other pawns (two)
constexpr int kFramePushed = 37;
constexpr int kFrameWaitingPawns = 38;  // the waiting side's other pawns (two)
constexpr int kFrameSize = 40;
constexpr int kCaptureCodes = 14;

constexpr int FrameOf(int list, int slot) { return list * kListSlots + slot; }
constexpr int SlotOfType(int piece_type) { return 3 * (piece_type - 1); }
constexpr uint64_t FrameBit(int frame) { return uint64_t{1} << frame; }
constexpr int CountFrames(uint64_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) n++;
  return n;
}

// Men of one lead group: enumeration type, count, frames.
struct LeadGroup {
  int type;
  int count;
  int frame[3];
};

// Men of one digit group: pawn digits count from a2, others from a1; skip holds the frames
// counted when below a man; squares is one man's range.
struct DigitGroup {
  int count;
  int frame[3];
  bool pawn;
  uint64_t skip;
  int squares;
};

struct RangePlan {
  int turn;  // 56 when the kings and lead men are read upside down
  int lead_count;
  LeadGroup lead[3];  // in significance order
  int offsets_start;  // -1: no lead men, the king pair is the lead value
  int digit_count;
  DigitGroup digits[4];  // in significance order
  uint64_t size;         // index values of the range
};

struct IndexPlan {
  int kind;
  int mover;  // list of the side to move
  bool twin;  // side 1 of a symmetric table with pawns: side 0 with the lists exchanged
  bool en_passant;
  int mover_pawns, waiting_pawns;
  uint64_t reads;  // list slots read
  RangePlan normal;
  RangePlan passant;  // index values after the normal range, before the capture code
};

// How the waiting side's groups are placed and weighted.
enum class IndexRule {
  kGeneral,           // tables 1-200 and 4+2 pawnless: pawns placed first and least significant;
                      // pieces placed singles, pairs, triples, weighted by higher type first
  kThreeAgainstThree, // 3+3 with pawns: pawns, knights .. queens, placed and weighted in that order
  kFourAgainstTwo,    // 4+2 with pawns: pawns placed first and least significant; pieces placed
                      // and weighted by higher type first
};

constexpr IndexRule RuleOf(const TableMaterial& m) {
  if (!HasPawns(m)) return IndexRule::kGeneral;
  if (MenOf(m, 0) == 2 && MenOf(m, 1) == 2) return IndexRule::kThreeAgainstThree;
  if (MenOf(m, 0) == 3 && MenOf(m, 1) == 1) return IndexRule::kFourAgainstTwo;
  return IndexRule::kGeneral;
}

// ---- offsets totals, worked out by the same rule that fills the support tables ----
inline constexpr SquareTables kCompileTimeSquareTables = MakeSquareTables();

constexpr int64_t OffsetsTotal(int kind, const LeadTypes& lead) {
  return FillOffsetsTable(kind, lead, kCompileTimeSquareTables.enumeration, kCompileTimeSquareTables.counts,
                          nullptr);
}

// ---- building a plan ----
struct PlanGroup {
  int list;
  int type;  // piece type
  int count;
};

constexpr void AddLead(RangePlan& r, int enumeration_type, const PlanGroup& g) {
  LeadGroup& lead = r.lead[r.lead_count++];
  lead.type = enumeration_type;
  lead.count = g.count;
  for (int i = 0; i < g.count; i++) lead.frame[i] = FrameOf(g.list, SlotOfType(g.type) + i);
}

// The mover's men of the given types as lead groups: more men first, then higher type first.
constexpr void AddMoverLead(RangePlan& r, const TableMaterial& m, int mover, int lowest_type) {
  for (int count = 3; count >= 1; count--)
    for (int t = kQueenType; t >= lowest_type; t--)
      if (m.men[mover][t] == count) AddLead(r, t, PlanGroup{mover, t, count});
}

constexpr uint64_t LeadFrames(const RangePlan& r, bool pawns_only) {
  uint64_t mask = 0;
  for (int g = 0; g < r.lead_count; g++)
    if (!pawns_only || r.lead[g].type <= kPawnType)
      for (int i = 0; i < r.lead[g].count; i++) mask |= FrameBit(r.lead[g].frame[i]);
  return mask;
}

// Looks up the offsets table of the lead men and returns the number of lead values.
constexpr int64_t SetLeadOffsets(RangePlan& r, int kind) {
  if (r.lead_count == 0) {
    r.offsets_start = -1;
    return PairCount(kind);
  }
  LeadTypes types{0, {0, 0, 0}};
  for (int g = 0; g < r.lead_count; g++)
    for (int i = 0; i < r.lead[g].count; i++) types.type[types.count++] = r.lead[g].type;
  for (int a = 0; a < types.count; a++)  // highest type first
    for (int b = a + 1; b < types.count; b++)
      if (types.type[b] > types.type[a]) {
        int x = types.type[a];
        types.type[a] = types.type[b];
        types.type[b] = x;
      }
  r.offsets_start = OffsetsTableStart(kind, types);
  if (r.offsets_start < 0) throw "no offsets table for these lead men";
  return OffsetsTotal(kind, types);
}

// Digit groups are placed in one order (each skips what was placed before it) and weighted in another.
struct DigitPlacer {
  uint64_t placed;        // squares the pieces skip
  uint64_t placed_pawns;  // squares the pawns skip
  DigitGroup groups[4];   // in placement order
  int count = 0;

  constexpr int Place(const int* frames, int men, bool pawn) {
    DigitGroup& g = groups[count];
    g.count = men;
    g.pawn = pawn;
    g.skip = pawn ? placed_pawns : placed;
    g.squares = (pawn ? 48 : 64) - CountFrames(g.skip);
    for (int i = 0; i < men; i++) {
      g.frame[i] = frames[i];
      placed |= FrameBit(frames[i]);
      if (pawn) placed_pawns |= FrameBit(frames[i]);
    }
    return count++;
  }
  constexpr int PlaceGroup(const PlanGroup& pg) {
    int frames[3] = {};
    for (int i = 0; i < pg.count; i++) frames[i] = FrameOf(pg.list, SlotOfType(pg.type) + i);
    return Place(frames, pg.count, pg.type == kPawnType);
  }
};

// Places the waiting side's pieces in the rule's order; returns their placement numbers by
// significance (higher type first, or knight first for 3+3).
constexpr int PlaceWaitingPieces(DigitPlacer& placer, const TableMaterial& m, int waiting, IndexRule rule,
                                 int* by_significance) {
  int placed_as[6] = {-1, -1, -1, -1, -1, -1};
  if (rule == IndexRule::kGeneral) {
    for (int count = 1; count <= 3; count++)
      for (int t = kQueenType; t > kPawnType; t--)
        if (m.men[waiting][t] == count) placed_as[t] = placer.PlaceGroup(PlanGroup{waiting, t, count});
  } else if (rule == IndexRule::kFourAgainstTwo) {
    for (int t = kQueenType; t > kPawnType; t--)
      if (m.men[waiting][t] > 0) placed_as[t] = placer.PlaceGroup(PlanGroup{waiting, t, m.men[waiting][t]});
  } else {
    for (int t = kKnightType; t <= kQueenType; t++)
      if (m.men[waiting][t] > 0) placed_as[t] = placer.PlaceGroup(PlanGroup{waiting, t, m.men[waiting][t]});
  }
  int n = 0;
  if (rule == IndexRule::kThreeAgainstThree) {
    for (int t = kKnightType; t <= kQueenType; t++)
      if (placed_as[t] >= 0) by_significance[n++] = placed_as[t];
  } else {
    for (int t = kQueenType; t > kPawnType; t--)
      if (placed_as[t] >= 0) by_significance[n++] = placed_as[t];
  }
  return n;
}

constexpr void SetDigits(RangePlan& r, const DigitPlacer& placer, const int* order, int n, int64_t lead_values,
                         int64_t radix) {
  uint64_t size = static_cast<uint64_t>(lead_values);
  for (int i = 0; i < n; i++) {
    r.digits[i] = placer.groups[order[i]];
    size *= static_cast<uint64_t>(Choose(r.digits[i].squares, r.digits[i].count));
  }
  r.digit_count = n;
  r.size = size * static_cast<uint64_t>(radix);
}

constexpr uint64_t kKingFrames = FrameBit(FrameOf(0, kKingSlot)) | FrameBit(FrameOf(1, kKingSlot));

constexpr RangePlan NormalRange(const TableMaterial& m, int mover, int kind, IndexRule rule) {
  RangePlan r{};
  const int waiting = 1 - mover;
  bool waiting_pawns_lead = false;
  if (MenOf(m, mover) > 0) {
    AddMoverLead(r, m, mover, kPawnType);
    r.turn = kind == kPawnKind && mover == 1 && m.men[mover][kPawnType] > 0 ? 56 : 0;
  } else if (kind == kPawnKind) {  // a bare king to move: the other side's pawns lead
    AddLead(r, 0, PlanGroup{waiting, kPawnType, m.men[waiting][kPawnType]});
    r.turn = mover == 1 ? 56 : 0;
    waiting_pawns_lead = true;
  }
  const int64_t lead_values = SetLeadOffsets(r, kind);

  DigitPlacer placer{kKingFrames | LeadFrames(r, false), LeadFrames(r, true), {}};
  int pawn_group = -1;
  if (m.men[waiting][kPawnType] > 0 && !waiting_pawns_lead)
    pawn_group = placer.PlaceGroup(PlanGroup{waiting, kPawnType, m.men[waiting][kPawnType]});
  int order[4] = {};
  int n = 0;
  if (rule == IndexRule::kThreeAgainstThree && pawn_group >= 0) order[n++] = pawn_group;
  n += PlaceWaitingPieces(placer, m, waiting, rule, order + n);
  if (rule != IndexRule::kThreeAgainstThree && pawn_group >= 0) order[n++] = pawn_group;
  SetDigits(r, placer, order, n, lead_values, 1);
  return r;
}

// Positions with an en-passant square: every square unturned; the capturer, the pushed pawn, the
// square passed over and the pushed pawn's start are placed before the others.
constexpr RangePlan PassantRange(const TableMaterial& m, int mover, IndexRule rule) {
  RangePlan r{};
  const int waiting = 1 - mover;
  AddMoverLead(r, m, mover, kKnightType);
  const int64_t lead_values = SetLeadOffsets(r, kPawnKind);

  const uint64_t fixed = FrameBit(kFrameCapturer) | FrameBit(kFramePushed) | FrameBit(kFrameEnPassant) |
                         FrameBit(kFrameOrigin);
  DigitPlacer placer{kKingFrames | LeadFrames(r, false) | fixed, fixed, {}};
  const int mover_others = m.men[mover][kPawnType] - 1;
  const int waiting_others = m.men[waiting][kPawnType] - 1;
  const int mover_frames[2] = {kFrameMoverPawns, kFrameMoverPawns + 1};
  const int waiting_frames[2] = {kFrameWaitingPawns, kFrameWaitingPawns + 1};
  int order[4] = {};
  int n = 0;
  if (rule == IndexRule::kThreeAgainstThree) {
    // The waiting side's second man, then the mover's second pawn.
    int mover_pawn = mover_others > 0 ? placer.Place(mover_frames, mover_others, true) : -1;
    if (waiting_others > 0) order[n++] = placer.Place(waiting_frames, waiting_others, true);
    n += PlaceWaitingPieces(placer, m, waiting, rule, order + n);
    if (mover_pawn >= 0) order[n++] = mover_pawn;
  } else {
    if (mover_others > 0 && waiting_others > 0) throw "other pawns on both sides";
    int pawn_group = -1;
    if (mover_others > 0) pawn_group = placer.Place(mover_frames, mover_others, true);
    if (waiting_others > 0) pawn_group = placer.Place(waiting_frames, waiting_others, true);
    n += PlaceWaitingPieces(placer, m, waiting, rule, order + n);
    if (pawn_group >= 0) order[n++] = pawn_group;
  }
  SetDigits(r, placer, order, n, lead_values, kCaptureCodes);
  return r;
}

constexpr IndexPlan MakeIndexPlan(int table, int side) {
  const TableMaterial m = MaterialOf(kTableNames[table]);
  const IndexRule rule = RuleOf(m);
  IndexPlan plan{};
  plan.kind = HasPawns(m) ? kPawnKind : kPawnlessKind;
  plan.mover = side;
  plan.twin = side == 1 && rule == IndexRule::kThreeAgainstThree && SameMen(m);
  plan.en_passant = m.men[0][kPawnType] > 0 && m.men[1][kPawnType] > 0;
  plan.mover_pawns = m.men[side][kPawnType];
  plan.waiting_pawns = m.men[1 - side][kPawnType];
  if (plan.twin) return plan;
  for (int list = 0; list < 2; list++) {
    plan.reads |= FrameBit(FrameOf(list, kKingSlot));
    for (int t = kPawnType; t <= kQueenType; t++)
      for (int i = 0; i < m.men[list][t]; i++) plan.reads |= FrameBit(FrameOf(list, SlotOfType(t) + i));
  }
  plan.normal = NormalRange(m, side, plan.kind, rule);
  if (plan.en_passant) plan.passant = PassantRange(m, side, rule);
  return plan;
}

template <int kTable, int kSide>
inline constexpr IndexPlan kIndexPlan = MakeIndexPlan(kTable, kSide);

// Index values of a side: the normal range and the en-passant range after it.
template <int kTable, int kSide>
constexpr uint64_t IndexRangeOf() {
  constexpr const IndexPlan& plan = kIndexPlan<kTable, kSide>;
  if constexpr (plan.twin) return IndexRangeOf<kTable, 0>();
  else return plan.normal.size + (plan.en_passant ? plan.passant.size : 0);
}
