// The published figures of the index scheme: support tables, worked indices, entry counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/tb_index_lists.h"
#include "support/tb_index_reference.h"
#include "tablebases/index/index_tables.h"
#include "tablebases/index/indexer.h"

using test_support::IndexingOf;
using test_support::PieceListOf;
using test_support::SquareOfText;

namespace {

// Tests that read the support tables or call an indexer belong in this fixture, because it builds
// the tables once before the first of them. The entry-count tests at the end use plain TEST and
// look up stored data without it.
class IndexFigures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildIndexSupportTables(); }
};

// A square is left out when the king stands on it or when a man of the side to move there would
// give a check that nothing could block. A knight against a1 loses a1, b3 and c2, so 61 remain; a
// queen loses a1 and its three neighbours, so 60 remain, since distant checks can be blocked. A
// pawn of the side to move loses b3, a2 and c2 against a king on b3: 48 - 3 = 45.
TEST_F(IndexFigures, SquareCountsMatchTheTellingValues) {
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

// The rows take the lowest and highest numbers of both kinds and the reasons for having none:
// touching kings (a1 b1), a king to move outside files a-d (e1), and, without pawns, a king to
// move on the diagonal with the other king above it (b2 a8).
TEST_F(IndexFigures, KingPairsAreNumberedAsPublished) {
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
  // Counting the numbered pairs catches a pair too many or too few, but not two pairs sharing a
  // number. The comparison with the reference numbering further down covers that.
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
  // Wider than the 32-bit table entries and signed, in line with the -1 that TotalOf returns for a
  // missing table.
  int64_t total;
};

// Reads the lead types from the digits, picks the lookup by how many there are, and returns the
// table's last entry. For the pawnless kind and "322" that is PieceTripleOffsets(kind, 3, 2, 2) at
// index PairCount(kind), which must be 43406296.
int64_t TotalOf(int kind, const std::string& types) {
  int t[3] = {};
  // There is room for three types, so a row must not have more than three digits, and they must be
  // written highest first as the lookups expect.
  for (size_t i = 0; i < types.size(); i++) t[i] = types[i] - '0';
  const int32_t* table = types.size() == 1   ? KingPairOffsets(kind, t[0])
                         : types.size() == 2 ? PiecePairOffsets(kind, t[0], t[1])
                                             : PieceTripleOffsets(kind, t[0], t[1], t[2]);
  // A table that was not built becomes a plain mismatch in the caller's check instead of a null
  // dereference.
  if (table == nullptr) return -1;
  // A table has one entry more than there are king pairs: entry p is where pair p starts, and the
  // entry after the last pair is the sum over all pairs.
  return table[PairCount(kind)];
}

TEST_F(IndexFigures, OffsetsTotalsMatchThePublishedTotals) {
  // The one-man totals are also entry counts: kpk has 81664 with White to move (type 1, the pawn
  // belongs to the side to move) and 84012 with Black to move (type 0).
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

// The totals test notices a listed table that is missing; counting all non-null lookups also
// notices one that should not be there.
TEST_F(IndexFigures, OnlyTheListedOffsetsTablesAreBuilt) {
  int built[2] = {0, 0};
  for (int kind = 0; kind < 2; kind++)
    for (int a = 0; a < kEnumerationTypes; a++) {
      built[kind] += KingPairOffsets(kind, a) != nullptr;
      // Keeping b at most a and c at most b visits each combination of lead types once, in the
      // highest-first order of the lookups. Without these bounds a table might be counted again
      // under another order of its types.
      for (int b = 0; b <= a; b++) {
        built[kind] += PiecePairOffsets(kind, a, b) != nullptr;
        for (int c = 0; c <= b; c++) built[kind] += PieceTripleOffsets(kind, a, b, c) != nullptr;
      }
    }
  EXPECT_EQ(built[kPawnKind], kPawnOffsetsTables);
  EXPECT_EQ(built[kPawnlessKind], kPawnlessOffsetsTables);
  // Pawns of the side not to move lead only alone; pawnless tables have no pawn types.
  EXPECT_EQ(PiecePairOffsets(kPawnKind, 1, 0), nullptr);
  // Type 1 is a pawn, which a pawnless table cannot have, so the lookup must answer null and not
  // some other table.
  EXPECT_EQ(PiecePairOffsets(kPawnlessKind, 2, 1), nullptr);
  EXPECT_EQ(kIndexSupportTableBytes, 506400);
}

TEST_F(IndexFigures, OffsetsEntriesOfTheWorkedIndices) {
  // Pair 229 is d1 d8, the mirror image of kings on e1 and e8. The worked kpk index builds on it:
  // the pawn on e2 becomes d2, fourth in the pawn numbering and so number 3, and 10484 + 3 =
  // 10487.
  EXPECT_EQ(KingPairOffsets(kPawnKind, 1)[229], 10484);
  // The start of the king pair in the worked kbnk position: its index 674257 lies 233 above this
  // entry.
  EXPECT_EQ(PiecePairOffsets(kPawnlessKind, 3, 2)[202], 674024);
  EXPECT_EQ(PiecePairOffsets(kPawnKind, 1, 1)[615], 615295);
  EXPECT_EQ(PiecePairOffsets(kPawnKind, 4, 1)[336], 893726);
  for (int kind = 0; kind < 2; kind++) {
    const int32_t* table = PieceTripleOffsets(kind, 5, 5, 5);
    // Running sums cannot fall, whereas a 32-bit overflow would show as a drop. Equal neighbours
    // are allowed, as a pair may add no placements. Reading p + 1 is in bounds because of the
    // extra total entry.
    for (int p = 0; p < PairCount(kind); p++) ASSERT_LE(table[p], table[p + 1]) << kind << " " << p;
  }
}

// Every entry of the built tables against the test reference's own numbering and counting.
TEST_F(IndexFigures, SupportTablesAgreeWithTheReference) {
  namespace ref = test_support::tb_ref;
  for (int t = 0; t < kEnumerationTypes; t++)
    for (int king = 0; king < 64; king++) {
      int allowed = 0;
      for (int s = 0; s < 64; s++) {
        // The allowed squares are numbered from 0 in rising square order, so the running counter
        // is both the next number and, after the loop, the expected square count.
        const int expected = ref::Allowed(t, king, s) ? allowed++ : kNotAllowed;
        ASSERT_EQ(SquareEnumeration[t][king][s], expected) << "type " << t << " king " << king << " square " << s;
      }
      ASSERT_EQ(SquareCounts[t][king], allowed) << "type " << t << " king " << king;
    }
  for (int kind = 0; kind < 2; kind++)
    for (int a = 0; a < kEnumerationTypes; a++)
      for (int b = -1; b <= a; b++)
        for (int c = -1; c <= (b < 0 ? -1 : b); c++) {
          const int32_t* table = b < 0 ? KingPairOffsets(kind, a)
                                 : c < 0 ? PiecePairOffsets(kind, a, b)
                                         : PieceTripleOffsets(kind, a, b, c);
          // Unbuilt combinations are passed over here; the number of tables that must exist is
          // checked separately.
          if (table == nullptr) continue;
          // The reference takes its lead men as groups of type and number, so equal types are
          // merged first: 5, 5, 1 becomes {5, 2}, {1, 1}.
          ref::LeadShape shape;
          for (int t : {a, b, c}) {
            if (t < 0) continue;
            bool counted = false;
            for (auto& group : shape) {
              if (group.first != t) continue;
              group.second++;
              counted = true;
            }
            if (!counted) shape.push_back({t, 1});
          }
          const std::vector<uint64_t>& offsets = ref::Offsets(kind, shape);
          // The bound is inclusive so that the total after the last pair is compared as well.
          for (int p = 0; p <= PairCount(kind); p++)
            ASSERT_EQ(static_cast<uint64_t>(table[p]), offsets[p]) << kind << " " << a << b << c << " pair " << p;
        }
  for (int kind = 0; kind < 2; kind++)
    for (int a = 0; a < 64; a++)
      for (int b = 0; b < 64; b++)
        ASSERT_EQ(KingPairTable[kind][a][b], ref::KingPairs().number[kind][a][b] < 0 ? kNoPair
                                                                                     : ref::KingPairs().number[kind][a][b]);
}

// A position as the probe passes it: first list, second list, en-passant square, flip.
struct WorkedIndex {
  const char* table;
  // The side to move in the table's own terms: 0 when the men named first in the table move. With
  // flip 1 it stays the same although the colours on the board are exchanged.
  int side;
  const char* first;
  const char* second;
  const char* enpassant;  // "-" for none
  // 1 when the lists come with colours exchanged and the board turned, so that pawns of the first
  // list run down the board.
  int flip;
  uint64_t index;
};

uint64_t IndexOf(const WorkedIndex& w) {
  const TableIndexing& indexing = IndexingOf(w.table);
  // The indexer is given 127 for no en-passant square, while the reference below gets its own
  // kNone. The two must not be mixed up.
  const int ep = w.enpassant[0] == '-' ? 127 : SquareOfText(w.enpassant);
  const PositionIndexer indexer = w.side == 0 ? indexing.index_white : indexing.index_black;
  return indexer(PieceListOf(w.first), PieceListOf(w.second), ep, w.flip);
}

// The indexer of the side and the test reference both give the published index.
void ExpectWorkedIndices(const std::vector<WorkedIndex>& rows) {
  namespace ref = test_support::tb_ref;
  for (const WorkedIndex& w : rows) {
    EXPECT_EQ(IndexOf(w), w.index) << w.table << " side " << w.side << ": " << w.first << " / " << w.second
                                   << " ep " << w.enpassant << " flip " << w.flip;
    const ref::Table table = ref::TableOf(ref::TableNumber(w.table));
    const int ep = w.enpassant[0] == '-' ? ref::kNone : SquareOfText(w.enpassant);
    // Rebuilds the position from the same two lists, so the reference computes its index
    // independently of the indexer. Agreement with the indexer alone would not show that both
    // match the published number.
    const ref::Position p = ref::PositionOfLists(table.m, PieceListOf(w.first), PieceListOf(w.second), ep);
    EXPECT_EQ(table.Index(w.side, p, w.flip), w.index) << "reference: " << w.table << " side " << w.side;
  }
}

TEST_F(IndexFigures, WorkedIndicesOfTablesOneToTwoHundred) {
  // The first two rows are one position seen from both colours and must share an index; the third
  // has the same men with the other side to move and gets its own number in that side's table.
  ExpectWorkedIndices({
      {"kpk", 0, "Ke1 Pe2", "Ke8", "-", 0, 10487},
      {"kpk", 0, "Ke8 Pe7", "Ke1", "-", 1, 10487},  // colours reversed, board turned
      {"kpk", 1, "Ke1 Pe2", "Ke8", "-", 0, 10854},
      {"knk", 1, "Kg1 Nb1", "Kd5", "-", 0, 28535},
      {"kbnk", 0, "Ke1 Bc1 Ng1", "Ke8", "-", 0, 674257},
      {"kqkr", 0, "Ka1 Qd1", "Kh8 Rh1", "-", 0, 107853},
      {"kpkp", 0, "Ke1 Pd5", "Ke8 Pe5", "e6", 0, 3841417},
      {"kpkp", 1, "Ke1 Pd4", "Ke8 Pe4", "d3", 0, 3862732},
      {"kppkp", 1, "Ke1 Pa2 Ph2", "Ke8 Pc7", "-", 0, 11338630},
      {"knnknn", 0, "Ke1 Nb1 Ng1", "Ke8 Nb8 Ng8", "-", 0, 564277707},
      {"kbbnk", 1, "Ke1 Bc1 Bf1 Ng1", "Ke8", "-", 0, 23024934},
  });
}

TEST_F(IndexFigures, WorkedIndicesOfThreeAgainstThreeWithPawns) {
  // En-passant positions are numbered above all ordinary ones. The kppkpp position with kings on
  // c1 and g8 has index 185133212 without the en-passant square and 1874534960 with d6.
  ExpectWorkedIndices({
      {"kppkpp", 0, "Kc3 Pe4 Pf2", "Kg7 Pa6 Ph5", "-", 0, 637012949},
      {"kppkpp", 0, "Kf3 Pd4 Pc2", "Kb7 Ph6 Pa5", "-", 0, 637012949},  // mirrored left to right
      {"kppkpp", 1, "Kc3 Pe4 Pf2", "Kg7 Pa6 Ph5", "-", 0, 344330815},  // the twin
      {"knpkpp", 1, "Kd2 Nf3 Pg2", "Kb6 Pa5 Pc5", "-", 0, 1514876467},
      {"knpkpp", 1, "Kd7 Nf6 Pg7", "Kb3 Pa4 Pc4", "-", 1, 1514876467},  // turned, flip 1
      {"krpkbn", 0, "Kb2 Rd4 Pg5", "Kf7 Bc8 Ne6", "-", 0, 3167944932},
      {"kbpknn", 1, "Kc2 Bf1 Pb4", "Kg6 Nd5 Nh3", "-", 0, 5405139508},
      {"kppkpp", 0, "Kc1 Pe5 Pa2", "Kg8 Pd5 Ph6", "d6", 0, 1874534960},
      {"kppkpp", 0, "Kc1 Pe5 Pa2", "Kg8 Pd5 Ph6", "-", 0, 185133212},
      {"kppkpp", 0, "Kb1 Pc5 Pe5", "Kg8 Pd5 Ph6", "d6", 0, 1872999026},  // two capturers
      {"knpkpp", 1, "Kg1 Nb1 Pe4", "Kc7 Pd4 Pa6", "e3", 0, 4954850528},
  });
}

TEST_F(IndexFigures, WorkedIndicesOfFourAgainstTwoWithoutPawns) {
  // The order of like men in a list must not matter, as the first two rows show. Rows such as
  // 795687392 are the last entries of their side, one below the count. With both kings on the
  // diagonal a position and its reflection keep two numbers; with the other king off it, the two
  // share 388707596.
  ExpectWorkedIndices({
      {"knnnkn", 0, "Ka1 Nb1 Nd1 Ne1", "Kc1 Nf1", "-", 0, 0},
      {"knnnkn", 0, "Ka1 Ne1 Nb1 Nd1", "Kc1 Nf1", "-", 0, 0},
      {"knnnkn", 1, "Kc1 Nd1 Ne1 Nf1", "Ka1 Nb1", "-", 0, 0},
      {"knnnkn", 0, "Kd4 Ne8 Nf8 Ng8", "Kh8 Nd8", "-", 0, 795687392},
      {"knnnkn", 0, "Ke5 Nd1 Nc1 Nb1", "Ka1 Ne1", "-", 0, 795687392},
      {"kbnnkn", 0, "Kd4 Be8 Nf8 Ng8", "Kh8 Nd8", "-", 0, 2560971345},
      {"krbnkn", 0, "Kd4 Rf8 Bg8 Ne8", "Kh8 Nd8", "-", 0, 5356454121},
      {"krbnkn", 1, "Kh8 Rf8 Be8 Nd8", "Kd4 Ng8", "-", 0, 5675335079},
      {"knnnkn", 0, "Kb2 Na4 Nc6 Nh1", "Kf6 Ng3", "-", 0, 393666723},  // both kings on the diagonal
      {"knnnkn", 0, "Kb2 Nd1 Nf3 Na8", "Kf6 Nc7", "-", 0, 394224830},  // and its reflection
      {"knnnkn", 0, "Kb2 Na4 Nc6 Nh1", "Kf5 Ng3", "-", 0, 388707596},
      {"knnnkn", 0, "Kb2 Nd1 Nf3 Na8", "Ke6 Nc7", "-", 0, 388707596},
      {"knnnkn", 0, "Kb2 Nd1 Nf3 Na8", "Ke6 Nc7", "e3", 1, 388707596},  // square and flip unread
  });
}

TEST_F(IndexFigures, WorkedIndicesOfFourAgainstTwoWithPawns) {
  // The two kpppkr rows show why a range can exceed its count: 1827910463 is the last index of the
  // range but has White in check with Black to move, and the highest legal position is at
  // 1827875871, one below the count. The rows with g6 and h3 show that the last entry of a side
  // can be an en-passant position.
  ExpectWorkedIndices({
      {"kpppkp", 0, "Ka1 Pa2 Pb2 Pc2", "Kc1 Pd2", "-", 0, 0},
      {"kpppkp", 0, "Ka1 Pc2 Pa2 Pb2", "Kc1 Pd2", "-", 0, 0},
      {"kpppkp", 1, "Kc8 Pa2 Pb2 Pc2", "Ka8 Pa7", "-", 0, 0},
      {"krbnkp", 0, "Kd8 Rf8 Bg8 Ne8", "Kh8 Ph7", "-", 0, 17036639903},
      {"krbnkp", 1, "Kh1 Rh8 Bg8 Nf8", "Kd1 Ph2", "-", 0, 17634524159},
      {"kbnnkp", 0, "Kd8 Be8 Ng8 Nf8", "Kh8 Ph7", "-", 0, 8146120415},
      {"kpppkr", 1, "Kh8 Ph7 Pg7 Pf7", "Kd8 Rc8", "-", 0, 1827875871},
      {"kpppkr", 1, "Kh8 Ph7 Pg7 Pf7", "Kd8 Rf8", "-", 0, 1827910463},  // White in check: never asked
      {"kpppkp", 0, "Kd8 Pf5 Ph7 Pf7", "Kh8 Pg5", "g6", 0, 1196695342},
      {"kpppkp", 1, "Kh8 Ph4 Ph7 Pg7", "Kd8 Pg4", "h3", 0, 1348100423},
      {"kpppkp", 0, "Ka1 Pc5 Pe5 Pa2", "Kh8 Pd5", "d6", 0, 1173562635},  // two capturers
      {"kpppkp", 0, "Ka1 Pc5 Pa2 Pb2", "Kh8 Pd5", "d6", 0, 1173558085},
      {"kpppkp", 0, "Ka1 Pe5 Pa2 Pb2", "Kh8 Pd5", "d6", 0, 1173558079},
      {"kpppkp", 0, "Kh1 Pf5 Pd5 Ph2", "Ka8 Pe5", "e6", 0, 1173562635},  // mirrored
      {"kpppkp", 0, "Ka8 Pc4 Pe4 Pa7", "Kh1 Pd4", "d3", 1, 1173562635},  // turned, flip 1
  });
}

// ---- entry counts
struct CountRow {
  const char* table;
  // Indexed by side to move, 0 for the men named first in the table.
  uint64_t count[2];
};

void ExpectEntryCounts(const std::vector<CountRow>& rows) {
  for (const CountRow& r : rows)
    for (int side = 0; side < 2; side++)
      EXPECT_EQ(IndexingOf(r.table).entry_count[side], r.count[side]) << r.table << " side " << side;
}

TEST(IndexEntryCounts, PublishedCountsOfTablesOneToTwoHundred) {
  ExpectEntryCounts({
      {"kpk", {81664, 84012}},
      {"knk", {26282, 28644}},
      {"krk", {27030, 28644}},
      {"kqk", {25629, 28644}},
      {"kpkp", {3863492, 3863492}},
      {"kppkp", {84219361, 89391280}},
      {"kbnkbn", {5489194800, 5489194800}},
      {"krbknp", {17652988800, 16455976740}},
  });
}

// A name must match a table exactly: no bare kings, no swapped sides, and empty or null input
// gives null instead of a crash.
TEST(IndexEntryCounts, UnknownNamesHaveNoIndexers) {
  EXPECT_EQ(FindTableIndexing("kk"), nullptr);
  EXPECT_EQ(FindTableIndexing("kkp"), nullptr);
  EXPECT_EQ(FindTableIndexing(""), nullptr);
  EXPECT_EQ(FindTableIndexing(nullptr), nullptr);
  EXPECT_EQ(FindTableIndexing("kpkn"), nullptr);  // the stronger side is named first
  // Guards the checks above, which a lookup that finds nothing at all would also pass.
  EXPECT_NE(FindTableIndexing("kqkq"), nullptr);
}

}  // namespace
