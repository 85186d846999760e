// The published figures of the index scheme: support tables, worked indices, entry counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/tb_index_lists.h"
#include "tablebases/index/index_tables.h"
#include "tablebases/index/indexer.h"

using test_support::IndexingOf;
using test_support::PieceListOf;
using test_support::SquareOfText;

namespace {

class IndexSupportTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildIndexSupportTables(); }
};

TEST_F(IndexSupportTables, SquareCountsMatchTheTellingValues) {
  struct Row {
    int type;
    const char* king;
    int count;
  } rows[] = {
      {0, "a1", 48}, {0, "h1", 48}, {0, "d8", 48}, {0, "e2", 47}, {0, "h7", 47}, {0, "c4", 47},
      {1, "a1", 48}, {1, "f1", 48}, {1, "b2", 47}, {1, "b3", 45}, {2, "a1", 61}, {5, "a1", 60},
      {5, "b2", 55},
  };
  for (const Row& r : rows)
    EXPECT_EQ(SquareCounts[r.type][SquareOfText(r.king)], r.count) << "type " << r.type << " king " << r.king;
  // Every rank-1 and rank-8 king leaves 48 pawn squares of the side not to move, every other 47.
  for (int king = 0; king < 64; king++)
    EXPECT_EQ(SquareCounts[0][king], king < 8 || king >= 56 ? 48 : 47) << king;
}

TEST_F(IndexSupportTables, KingPairsAreNumberedAsPublished) {
  struct Row {
    int kind;
    const char* king_to_move;
    const char* other_king;
    int pair;
  } rows[] = {
      {kPawnKind, "a1", "c1", 0},       {kPawnKind, "a1", "d1", 1},      {kPawnKind, "d1", "d8", 229},
      {kPawnKind, "d8", "h8", 1805},    {kPawnKind, "a1", "b1", kNoPair}, {kPawnKind, "e1", "a8", kNoPair},
      {kPawnlessKind, "a1", "c1", 0},   {kPawnlessKind, "d4", "h7", 460}, {kPawnlessKind, "d4", "h8", 461},
      {kPawnlessKind, "b2", "a8", kNoPair}, {kPawnlessKind, "e1", "a8", kNoPair},
  };
  for (const Row& r : rows)
    EXPECT_EQ(KingPairTable[r.kind][SquareOfText(r.king_to_move)][SquareOfText(r.other_king)], r.pair)
        << r.king_to_move << " " << r.other_king;
  int pairs[2] = {0, 0};
  for (int kind = 0; kind < 2; kind++)
    for (int a = 0; a < 64; a++)
      for (int b = 0; b < 64; b++) pairs[kind] += KingPairTable[kind][a][b] != kNoPair;
  EXPECT_EQ(pairs[kPawnKind], kPawnPairs);
  EXPECT_EQ(pairs[kPawnlessKind], kPawnlessPairs);
}

// Totals of the offsets tables: lead types written highest first (0 = pawn of the side not to
// move, 1 = pawn of the side to move, 2-5 knight .. queen).
struct TotalRow {
  int kind;
  const char* types;
  int64_t total;
};

int64_t TotalOf(int kind, const std::string& types) {
  int t[3] = {};
  for (size_t i = 0; i < types.size(); i++) t[i] = types[i] - '0';
  const int32_t* table = types.size() == 1   ? KingPairOffsets(kind, t[0])
                         : types.size() == 2 ? PiecePairOffsets(kind, t[0], t[1])
                                             : PieceTripleOffsets(kind, t[0], t[1], t[2]);
  if (table == nullptr) return -1;
  return table[PairCount(kind)];
}

TEST_F(IndexSupportTables, OffsetsTotalsMatchThePublishedTotals) {
  const TotalRow rows[] = {
      // one lead man
      {kPawnKind, "0", 84012}, {kPawnKind, "1", 81664}, {kPawnKind, "2", 102748}, {kPawnKind, "3", 106500},
      {kPawnKind, "4", 105684}, {kPawnKind, "5", 100212}, {kPawnlessKind, "2", 26282},
      {kPawnlessKind, "3", 27243}, {kPawnlessKind, "4", 27036}, {kPawnlessKind, "5", 25635},
      // two lead men
      {kPawnKind, "11", 1806671}, {kPawnKind, "21", 4648581}, {kPawnKind, "22", 2874826},
      {kPawnKind, "31", 4817128}, {kPawnKind, "32", 6062284}, {kPawnKind, "33", 3087990},
      {kPawnKind, "41", 4779624}, {kPawnKind, "42", 6014436}, {kPawnKind, "43", 6233400},
      {kPawnKind, "44", 3039726}, {kPawnKind, "51", 4533584}, {kPawnKind, "52", 5706344},
      {kPawnKind, "53", 5912880}, {kPawnKind, "54", 5866128}, {kPawnKind, "55", 2732826},
      {kPawnlessKind, "22", 735304}, {kPawnlessKind, "32", 1550621},
      // three lead men
      {kPawnKind, "000", 28388716}, {kPawnKind, "111", 26061704}, {kPawnKind, "211", 102898651},
      {kPawnKind, "221", 130135501}, {kPawnKind, "222", 52729628}, {kPawnKind, "311", 106602156},
      {kPawnKind, "321", 274352986}, {kPawnKind, "322", 169710844}, {kPawnKind, "331", 139715040},
      {kPawnKind, "332", 175872900}, {kPawnKind, "333", 58683360}, {kPawnKind, "411", 105758668},
      {kPawnKind, "421", 272153675}, {kPawnKind, "422", 168331696}, {kPawnKind, "431", 281991360},
      {kPawnKind, "432", 354930000}, {kPawnKind, "433", 180774540}, {kPawnKind, "441", 137496696},
      {kPawnKind, "442", 173042664}, {kPawnKind, "443", 179323020}, {kPawnKind, "444", 57280104},
      {kPawnKind, "511", 100347222}, {kPawnKind, "521", 258294639}, {kPawnKind, "522", 159803328},
      {kPawnKind, "531", 267576632}, {kPawnKind, "532", 336876476}, {kPawnKind, "533", 171545220},
      {kPawnKind, "541", 265427688}, {kPawnKind, "542", 334134732}, {kPawnKind, "543", 346191120},
      {kPawnKind, "544", 168779772}, {kPawnKind, "551", 123694264}, {kPawnKind, "552", 155755768},
      {kPawnKind, "553", 161341500}, {kPawnKind, "554", 160025364}, {kPawnKind, "555", 48822000},
      {kPawnlessKind, "222", 13486227}, {kPawnlessKind, "322", 43406296}, {kPawnlessKind, "332", 44983620},
      {kPawnlessKind, "333", 15010230}, {kPawnlessKind, "422", 43056199}, {kPawnlessKind, "433", 46242090},
      {kPawnlessKind, "442", 44265261}, {kPawnlessKind, "443", 45873720}, {kPawnlessKind, "444", 14654106},
      {kPawnlessKind, "522", 40873647}, {kPawnlessKind, "533", 43879680}, {kPawnlessKind, "544", 43177698},
      {kPawnlessKind, "552", 39840787}, {kPawnlessKind, "553", 41270973}, {kPawnlessKind, "554", 40936806},
      {kPawnlessKind, "555", 12489057}, {kPawnlessKind, "432", 90787360}, {kPawnlessKind, "532", 86166719},
      {kPawnlessKind, "542", 85470663}, {kPawnlessKind, "543", 88558020},
  };
  for (const TotalRow& r : rows) EXPECT_EQ(TotalOf(r.kind, r.types), r.total) << r.kind << " " << r.types;
}

TEST_F(IndexSupportTables, OnlyTheListedOffsetsTablesAreBuilt) {
  int built[2] = {0, 0};
  for (int kind = 0; kind < 2; kind++)
    for (int a = 0; a < kEnumerationTypes; a++) {
      built[kind] += KingPairOffsets(kind, a) != nullptr;
      for (int b = 0; b <= a; b++) {
        built[kind] += PiecePairOffsets(kind, a, b) != nullptr;
        for (int c = 0; c <= b; c++) built[kind] += PieceTripleOffsets(kind, a, b, c) != nullptr;
      }
    }
  EXPECT_EQ(built[kPawnKind], kPawnOffsetsTables);
  EXPECT_EQ(built[kPawnlessKind], kPawnlessOffsetsTables);
  // Pawns of the side not to move lead only alone; pawnless tables have no pawn types.
  EXPECT_EQ(PiecePairOffsets(kPawnKind, 1, 0), nullptr);
  EXPECT_EQ(PiecePairOffsets(kPawnlessKind, 2, 1), nullptr);
  EXPECT_EQ(kIndexSupportTableBytes, 506400);
}

TEST_F(IndexSupportTables, OffsetsEntriesOfTheWorkedIndices) {
  EXPECT_EQ(KingPairOffsets(kPawnKind, 1)[229], 10484);
  EXPECT_EQ(PiecePairOffsets(kPawnlessKind, 3, 2)[202], 674024);
  EXPECT_EQ(PiecePairOffsets(kPawnKind, 1, 1)[615], 615295);
  EXPECT_EQ(PiecePairOffsets(kPawnKind, 4, 1)[336], 893726);
  for (int kind = 0; kind < 2; kind++) {
    const int32_t* table = PieceTripleOffsets(kind, 5, 5, 5);
    for (int p = 0; p < PairCount(kind); p++) ASSERT_LE(table[p], table[p + 1]) << kind << " " << p;
  }
}

// A position as the probe passes it: first list, second list, en-passant square, flip.
struct WorkedIndex {
  const char* table;
  int side;
  const char* first;
  const char* second;
  const char* enpassant;  // "-" for none
  int flip;
  uint64_t index;
};

uint64_t IndexOf(const WorkedIndex& w) {
  const TableIndexing& indexing = IndexingOf(w.table);
  const int ep = w.enpassant[0] == '-' ? 127 : SquareOfText(w.enpassant);
  const PositionIndexer indexer = w.side == 0 ? indexing.index_white : indexing.index_black;
  return indexer(PieceListOf(w.first), PieceListOf(w.second), ep, w.flip);
}

TEST_F(IndexSupportTables, WorkedIndicesOfTablesOneToTwoHundred) {
  const WorkedIndex rows[] = {
      {"kpk", 0, "Ke1 Pe2", "Ke8", "-", 0, 10487},
      {"kpk", 0, "Ke8 Pe7", "Ke1", "-", 1, 10487},  // colours reversed, board turned
      {"kpk", 1, "Ke1 Pe2", "Ke8", "-", 0, 10854},
      {"knk", 1, "Kg1 Nb1", "Kd5", "-", 0, 28535},
      {"kbnk", 0, "Ke1 Bc1 Ng1", "Ke8", "-", 0, 674257},
      {"kqkr", 0, "Ka1 Qd1", "Kh8 Rh1", "-", 0, 107853},
      {"kpkp", 0, "Ke1 Pd5", "Ke8 Pe5", "e6", 0, 3841417},
      {"kpkp", 1, "Ke1 Pd4", "Ke8 Pe4", "d3", 0, 3862732},
  };
  for (const WorkedIndex& w : rows) EXPECT_EQ(IndexOf(w), w.index) << w.table << " side " << w.side;
}

TEST(IndexEntryCounts, PublishedCountsOfThreeAndFourMen) {
  struct Row {
    const char* table;
    uint64_t count[2];
  } rows[] = {
      {"kpk", {81664, 84012}}, {"knk", {26282, 28644}}, {"krk", {27030, 28644}}, {"kqk", {25629, 28644}},
      {"kpkp", {3863492, 3863492}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(IndexingOf(r.table).entry_count[0], r.count[0]) << r.table;
    EXPECT_EQ(IndexingOf(r.table).entry_count[1], r.count[1]) << r.table;
  }
}

TEST(IndexEntryCounts, UnknownNamesHaveNoIndexers) {
  EXPECT_EQ(FindTableIndexing("kk"), nullptr);
  EXPECT_EQ(FindTableIndexing("kkp"), nullptr);
  EXPECT_EQ(FindTableIndexing(""), nullptr);
  EXPECT_EQ(FindTableIndexing(nullptr), nullptr);
  EXPECT_EQ(FindTableIndexing("kpkn"), nullptr);  // the stronger side is named first
  EXPECT_NE(FindTableIndexing("kqkq"), nullptr);
}

}  // namespace
