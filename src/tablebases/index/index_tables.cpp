/*
 * Fills the shared square numbering and offsets pool once, then hands out pointers into that pool
 * by lead types. The build and the lookups agree on positions because both follow the order of
 * ForEachOffsetsTable. A pointer fetched before the build is valid but reads zeros.
 */
#include "tablebases/index/index_tables.h"

#include <mutex>

#include "tablebases/index/indexer.h"

uint8_t SquareEnumeration[kEnumerationTypes][64][64];
uint8_t SquareCounts[kEnumerationTypes][64];
int32_t index_offset_pool[kOffsetPoolSize];

void BuildIndexSupportTables() {
  static std::once_flag built;
  std::call_once(built, [] {
    // Must come first: FillOffsetsTable counts placements from these numbers.
    for (int t = 0; t < kEnumerationTypes; t++) BuildSquareEnumeration(t, SquareEnumeration[t], SquareCounts[t]);
    for (int kind : {kPawnKind, kPawnlessKind}) {
      // First table of the kind: pool entry 0 with pawns, 58 * 1807 = 104806 without.
      int32_t* table = index_offset_pool + OffsetsTableStart(kind, LeadTypes{1, {kind == kPawnKind ? 0 : 2, 0, 0}});
      ForEachOffsetsTable(kind, [&](const LeadTypes& lead) {
        FillOffsetsTable(kind, lead, SquareEnumeration, SquareCounts, table);
        table += OffsetsTableLength(kind);
      });
    }
  });
}

namespace {

const int32_t* OffsetsTable(int kind, const LeadTypes& lead) {
  // OffsetsTableStart takes any kind but kPawnKind as pawnless, so a stray value would get a
  // pawnless table.
  if (kind != kPawnKind && kind != kPawnlessKind) return nullptr;
  for (int i = 0; i < lead.count; i++)
    if (lead.type[i] < 0 || lead.type[i] >= kEnumerationTypes) return nullptr;
  // Types must run highest first: (3, 2) is found, (2, 3) gives nullptr.
  int start = OffsetsTableStart(kind, lead);
  return start < 0 ? nullptr : index_offset_pool + start;
}

}  // namespace

const int32_t* KingPairOffsets(int kind, int t) { return OffsetsTable(kind, LeadTypes{1, {t, 0, 0}}); }
const int32_t* PiecePairOffsets(int kind, int t1, int t2) { return OffsetsTable(kind, LeadTypes{2, {t1, t2, 0}}); }
const int32_t* PieceTripleOffsets(int kind, int t1, int t2, int t3) {
  return OffsetsTable(kind, LeadTypes{3, {t1, t2, t3}});
}
