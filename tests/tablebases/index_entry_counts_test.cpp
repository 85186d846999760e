// Entry counts: one more than the largest index of a legal position, walked down from the top of
// each side's range with the test reference's decoder, and the counts and ranges as published.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/tb_index_reference.h"
#include "tablebases/index/indexer.h"

namespace ref = test_support::tb_ref;

namespace {

// Throws instead of handing back null, so callers can dereference the result directly and an
// unknown table name fails the test with that name in the message.
const TableIndexing& Built(const char* table) {
  const TableIndexing* indexing = FindTableIndexing(table);
  if (indexing == nullptr) throw std::invalid_argument(std::string("no indexers for ") + table);
  return *indexing;
}

// The count comes from the indexer under test and the range from the test reference, so a check
// that sets one against the other also compares the two implementations.
uint64_t CountOf(const char* table, int side) { return Built(table).entry_count[side]; }
uint64_t RangeOf(const char* table, int side) { return ref::TableOf(ref::TableNumber(table)).RangeOf(side); }

// Tables first..last, walked side by side.
struct TableRun {
  // Becomes the suffix of the generated test name, so it may hold just letters, digits and
  // underscores and must differ from the labels of the other runs.
  const char* label;
  // Both ends are inclusive.
  int first, last;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of TableRun. Without it a failing parameter would be shown as raw bytes.
void PrintTo(const TableRun& r, std::ostream* os) { *os << "tables " << r.first << "-" << r.last; }

class EntryCountWalk : public ::testing::TestWithParam<TableRun> {
 protected:
  // Runs once before the first table run, and all five share the result. The walk calls the
  // indexers themselves, which need the support tables; the EntryCountRanges tests read stored
  // counts and ranges and have no such step.
  static void SetUpTestSuite() { BuildIndexSupportTables(); }
};

// Goes both ways for both sides of a table: the reference decodes downwards to the largest legal
// index and the position behind it, then the indexer encodes that position again. The first check
// ties the stored count to the reference; the second shows that encoder and decoder agree at the
// very top of the numbering, where an error in a size or an offset adds up most.
TEST_P(EntryCountWalk, EachCountIsOneAboveTheLargestLegalIndex) {
  for (int number = GetParam().first; number <= GetParam().last; number++) {
    const ref::Table table = ref::TableOf(number);
    const TableIndexing& indexing = Built(table.name);
    for (int side = 0; side < 2; side++) {
      ref::Position top;
      // Returns the index and also fills in the position it decodes to, which the encoding below
      // depends on.
      const uint64_t largest = ref::LargestLegalIndex(table, side, &top);
      // Indices start at 0, hence the one: kpk with White to move has 81664 entries, so its
      // largest legal index is 81663. EXPECT instead of ASSERT lets the walk go on to the
      // remaining tables after a mismatch.
      EXPECT_EQ(indexing.entry_count[side], largest + 1) << table.name << " side " << side;
      // The indexer puts the top position at the same place. A twin's top is decoded as side 0
      // reads it, so the twin gets it with the lists exchanged and the board turned.
      const TablePieceList first = ref::ListOf(table.m, top, 0), second = ref::ListOf(table.m, top, 1);
      // The last argument is the flip, 1 for a board turned with colours exchanged. A twin is
      // Black to move in a table of equal men, so that branch can name index_black outright
      // instead of choosing by side.
      const uint64_t index = !table.side[side].twin ? (side == 0 ? indexing.index_white : indexing.index_black)(
                                                          first, second, top.enpassant, 0)
                                                    : indexing.index_black(second, first, top.enpassant, 1);
      EXPECT_EQ(index, largest) << table.name << " side " << side;
    }
  }
}

// The five runs join without gap or overlap from table 1 to table 440. A new run has to keep that,
// or tables would be left out unnoticed.
INSTANTIATE_TEST_SUITE_P(AllTables, EntryCountWalk,
                         ::testing::Values(TableRun{"ThreeToFiveMen", 1, 145}, TableRun{"ThreeAgainstThreePawnless", 146, 200},
                                           TableRun{"ThreeAgainstThreeWithPawns", 201, 265},
                                           TableRun{"FourAgainstTwoPawnless", 266, 345},
                                           TableRun{"FourAgainstTwoWithPawns", 346, 440}),
                         [](const ::testing::TestParamInfo<TableRun>& info) { return std::string(info.param.label); });

// Range and count are separate figures because the top of a range can hold indices that no legal
// position takes. For krk with White to move the range is 27036 and the count 27030, so the top
// six indices are unused. Where the two are equal, the last index of the range belongs to a legal
// position.
TEST(EntryCountRanges, TablesOneToTwoHundredAsPublished) {
  struct Row {
    const char* table;
    int side;
    uint64_t range, count;
  } rows[] = {
      {"kpk", 0, 81664, 81664},           {"kpk", 1, 84012, 84012},
      {"knk", 0, 26282, 26282},           {"knk", 1, 28644, 28644},
      {"krk", 0, 27036, 27030},           {"kpkp", 0, 3863492, 3863492},
      {"kpkp", 1, 3863492, 3863492},      {"kppkp", 0, 84219362, 84219361},
      {"kppkp", 1, 89391280, 89391280},   {"kbnkbn", 0, 5489198340, 5489194800},
      {"kbnkbn", 1, 5489198340, 5489194800},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(RangeOf(r.table, r.side), r.range) << r.table << " side " << r.side;
    EXPECT_EQ(CountOf(r.table, r.side), r.count) << r.table << " side " << r.side;
  }
}

// The 3+3 tables with pawns: counts and how far each range ends above its count (a twin side,
// Black to move in a table of equal men, is side 0 with the colours exchanged).
TEST(EntryCountRanges, ThreeAgainstThreeWithPawnsAsPublished) {
  struct Row {
    const char* table;
    uint64_t count[2];
    // Range minus count, by side like the counts. Storing the difference keeps the zero rows easy
    // to spot: 0 means that the side fills its range.
    uint64_t above[2];
  } rows[] = {
      {"kppkpp", {1917741812, 1917741812}, {1, 1}},  // the twin reads side 0's file and range
      {"knpkpp", {5088408829, 4966717366}, {0, 0}},
      {"knpknp", {12972508017, 12972508017}, {0, 0}},
      {"knnkpp", {3242803728, 3197807670}, {0, 0}},
      {"knnknp", {8141507232, 8227988370}, {0, 0}},
      {"kbpkpp", {5272919368, 4966717366}, {0, 0}},
      {"kbpknp", {13442882944, 12972508017}, {0, 0}},
      {"kbpknn", {8526316560, 8141507232}, {0, 0}},
      {"kbpkbp", {13442882944, 13442882944}, {0, 0}},
      {"kbnkpp", {6838255224, 6395615340}, {1128, 0}},
      {"kbnknp", {17168385456, 16455976740}, {2832, 0}},
      {"kbnkbp", {17168385456, 17052633120}, {2832, 0}},
      {"kbbkpp", {3483252720, 3197807670}, {0, 0}},
      {"kbbknp", {8745187680, 8227988370}, {0, 0}},
      {"kbbkbp", {8745187680, 8526316560}, {0, 0}},
      {"krpkpp", {5231873656, 4966717366}, {1232, 0}},
      {"krpknp", {13338233184, 12972508017}, {0, 0}},
      {"krpknn", {8459934480, 8141507232}, {0, 0}},
      {"krpkbp", {13338233184, 13442882944}, {0, 0}},
      {"krpkbn", {16919868960, 17168385456}, {0, 2832}},
      {"krpkbb", {8459934480, 8745187680}, {0, 0}},
      {"krpkrp", {13338233184, 13338233184}, {0, 0}},
      {"krnkpp", {6784283808, 6395615340}, {0, 0}},
      {"krnknp", {17032882752, 16455976740}, {0, 0}},
      {"krnkbp", {17032882752, 17052633120}, {0, 0}},
      {"krnkrp", {17032882752, 16919868906}, {0, 54}},
      {"krbkpp", {7031275200, 6395615340}, {0, 0}},
      {"krbknp", {17652988800, 16455976740}, {0, 0}},
      {"krbkbp", {17652988800, 17052633120}, {0, 0}},
      {"krbkrp", {17652988800, 16919868906}, {0, 54}},
      {"krrkpp", {3428678952, 3197807670}, {131976, 0}},
      {"krrknp", {8608504032, 8227988370}, {0, 0}},
      {"krrkbp", {8608504032, 8526316560}, {0, 0}},
      {"krrkrp", {8608504032, 8459934426}, {0, 54}},
      {"kqpkpp", {4962533664, 4966717366}, {1232, 0}},
      {"kqpknp", {12651597608, 12972508017}, {0, 0}},
      {"kqpknn", {8024443680, 8141507232}, {0, 0}},
      {"kqpkbp", {12651597608, 13442882944}, {0, 0}},
      {"kqpkbn", {16048887360, 17168385456}, {0, 2832}},
      {"kqpkbb", {8024443680, 8745187680}, {0, 0}},
      {"kqpkrp", {12651597608, 13338233184}, {0, 0}},
      {"kqpkrn", {16048887360, 17032882752}, {0, 0}},
      {"kqpkrb", {16048887360, 17652988800}, {0, 0}},
      {"kqpkrr", {8024443680, 8608504032}, {0, 0}},
      {"kqpkqp", {12651597608, 12651597608}, {0, 0}},
      {"kqnkpp", {6436756032, 6395615340}, {0, 0}},
      {"kqnknp", {16160366208, 16455976740}, {0, 0}},
      {"kqnkbp", {16160366208, 17052633120}, {0, 0}},
      {"kqnkrp", {16160366208, 16919868906}, {0, 54}},
      {"kqnkqp", {16160366208, 16048887306}, {0, 54}},
      {"kqbkpp", {6669728640, 6395615340}, {0, 0}},
      {"kqbknp", {16745276160, 16455976740}, {0, 0}},
      {"kqbkbp", {16745276160, 17052633120}, {0, 0}},
      {"kqbkrp", {16745276160, 16919868906}, {0, 54}},
      {"kqbkqp", {16745276160, 16048887306}, {0, 54}},
      {"kqrkpp", {6616853640, 6395615340}, {138744, 0}},
      {"kqrknp", {16612871664, 16455976740}, {2832, 0}},
      {"kqrkbp", {16612871664, 17052633120}, {2832, 0}},
      {"kqrkrp", {16612871664, 16919868906}, {2832, 54}},
      {"kqrkqp", {16612871664, 16048887306}, {2832, 54}},
      {"kqqkpp", {3082498008, 3197807670}, {129720, 0}},
      {"kqqknp", {7739363232, 8227988370}, {0, 0}},
      {"kqqkbp", {7739363232, 8526316560}, {0, 0}},
      {"kqqkrp", {7739363232, 8459934426}, {0, 54}},
      {"kqqkqp", {7739363232, 8024443626}, {0, 54}},
  };
  for (const Row& r : rows)
    for (int side = 0; side < 2; side++) {
      EXPECT_EQ(CountOf(r.table, side), r.count[side]) << r.table << " side " << side;
      // Rebuilds the range from the row. For krpkbn with Black to move, 17168385456 + 2832 gives
      // 17168388288.
      EXPECT_EQ(RangeOf(r.table, side), r.count[side] + r.above[side]) << r.table << " side " << side;
    }
}

// The 20 White sets and 4 black pieces make up the 80 pawnless tables 266 to 345, so four factors
// per set are enough to check both sides of all of them.
TEST(EntryCountRanges, FourAgainstTwoWithoutPawnsAsPublished) {
  // White to move depends on White's men only and its range is 59 placements of the black piece
  // per placement of White's; Black to move fills its range: the black piece's one-man offsets
  // total times the placements of White's three men.
  struct Row {
    const char* white;
    // The last field is the number of ways to put White's three men on the 61 squares left by two
    // kings and the black piece: 61 x 60 x 59 = 215940 for three different men, half of it
    // (107970) when two are alike, a sixth (35990) when all three are.
    uint64_t triple_total, white_to_move, waiting_placements;
  } rows[] = {
      {"knnn", 13486227, 795687393, 35990},   {"kbnn", 43406296, 2560971346, 107970},
      {"kbbn", 44983620, 2654033462, 107970}, {"kbbb", 15010230, 885603570, 35990},
      {"krnn", 43056199, 2540315682, 107970}, {"krbb", 46242090, 2728283251, 107970},
      {"krrn", 44265261, 2611650399, 107970}, {"krrb", 45873720, 2706549480, 107970},
      {"krrr", 14654106, 864592254, 35990},   {"kqnn", 40873647, 2411545114, 107970},
      {"kqbb", 43879680, 2588901061, 107970}, {"kqrr", 43177698, 2547484064, 107970},
      {"kqqn", 39840787, 2350606433, 107970}, {"kqqb", 41270973, 2434987407, 107970},
      {"kqqr", 40936806, 2415271436, 107970}, {"kqqq", 12489057, 736854363, 35990},
      {"krbn", 90787360, 5356454122, 215940}, {"kqbn", 86166719, 5083836303, 215940},
      {"kqrn", 85470663, 5042765577, 215940}, {"kqrb", 88558020, 5224919581, 215940},
  };
  const struct {
    const char* letters;
    // Sum over the king pairs of the squares open to the black piece. The same four totals stand
    // in the pawnless one-man rows of the offsets totals test.
    uint64_t offsets_total;
  } black[] = {{"kn", 26282}, {"kb", 27243}, {"kr", 27036}, {"kq", 25635}};
  for (const Row& r : rows)
    for (const auto& b : black) {
      const std::string table = std::string(r.white) + b.letters;
      // The expected value does not involve the black piece, so the four tables of a White set
      // must agree here.
      EXPECT_EQ(CountOf(table.c_str(), 0), r.white_to_move) << table;
      // Four White men and the black king leave 64 - 5 = 59 squares. For knnn, 59 x 13486227 =
      // 795687393, which is also its count; for kbnn the product is 2560971464, 118 above the
      // count, which is the span of two placements of White's men.
      EXPECT_EQ(RangeOf(table.c_str(), 0), 59 * r.triple_total) << table;
      // For krbnkn this is 26282 x 215940 = 5675335080.
      EXPECT_EQ(CountOf(table.c_str(), 1), b.offsets_total * r.waiting_placements) << table;
      EXPECT_EQ(RangeOf(table.c_str(), 1), CountOf(table.c_str(), 1)) << table;
    }
}

TEST(EntryCountRanges, FourAgainstTwoWithPawnsAsPublished) {
  struct Row {
    const char* table;
    int side;
    uint64_t range, count;
  };
  // The sides whose range ends above their count. The loop further down treats any side missing
  // from this list as full, so a row left out shows up there as a mismatch.
  const std::vector<Row> cut = {
      {"kpppkp", 0, 1196695344, 1196695343},   {"knppkp", 0, 4796630714, 4796630713},
      {"kbppkp", 0, 4969303176, 4969303175},   {"kbnpkp", 0, 12979462318, 12979462304},
      {"kbnnkp", 0, 8146120512, 8146120416},   {"kbbnkp", 0, 8441899200, 8441899104},
      {"krppkp", 0, 4930000072, 4929998839},   {"krnnkp", 0, 8079921408, 8079921360},
      {"krbnkp", 0, 17036640000, 17036639904}, {"krbbkp", 0, 8677177920, 8677177872},
      {"krrpkp", 0, 6504900876, 6504899238},   {"krrrkp", 0, 2749444992, 2749283520},
      {"kqppkp", 0, 4677702804, 4677701571},   {"kqnnkp", 0, 7670559744, 7670559696},
      {"kqbnkp", 0, 16170070848, 16170070752}, {"kqbbkp", 0, 8234170560, 8234170512},
      {"kqrpkp", 0, 12557227128, 12557225406}, {"kqrnkp", 0, 16038467136, 16038464256},
      {"kqrbkp", 0, 16617173760, 16617170832}, {"kqrrkp", 0, 8101429056, 8101097520},
      {"kqqpkp", 0, 5851889972, 5851888362},   {"kqqrkp", 0, 7681217472, 7680886080},
      {"kqqqkp", 0, 2343456000, 2343300048},   {"kbnpkn", 0, 16186826174, 16186823401},
      {"kbnpkb", 0, 16186826174, 16186823401}, {"kbnpkr", 0, 16186826174, 16186823401},
      {"kbnpkq", 0, 16186826174, 16186823401}, {"kqrpkn", 0, 15660233592, 15660230819},
      {"kqrpkb", 0, 15660233592, 15660230819}, {"kqrpkr", 0, 15660233592, 15660230819},
      {"kqrpkq", 0, 15660233592, 15660230819}, {"kpppkr", 1, 1827910464, 1827875872},
      {"kpppkq", 1, 1733266752, 1733232160},
  };
  for (const Row& r : cut) {
    EXPECT_EQ(RangeOf(r.table, r.side), r.range) << r.table << " side " << r.side;
    EXPECT_EQ(CountOf(r.table, r.side), r.count) << r.table << " side " << r.side;
  }
  // Every other side of these tables fills its whole range.
  int whole = 0;
  for (int number = 346; number <= 440; number++)
    for (int side = 0; side < 2; side++) {
      const char* table = ref::TableOf(number).name;
      bool listed = false;
      // Name and side must both match: kbnpkb is listed for side 0 alone, and its side 1 still has
      // to pass the check for full ranges.
      for (const Row& r : cut) listed |= std::string(r.table) == table && r.side == side;
      if (listed) continue;
      whole++;
      EXPECT_EQ(CountOf(table, side), RangeOf(table, side)) << table << " side " << side;
    }
  // Tables 346 to 440 are 95 tables with 190 sides, less the 33 rows above. A misspelled or
  // repeated row would match no further side and push the number above 157.
  EXPECT_EQ(whole, 157);
  // With White to move the choice of black piece does not change the count. The values exceed 32
  // bits; the u suffix lets the compiler pick a wider unsigned type.
  for (const char* table : {"knppkn", "knppkb", "knppkr", "knppkq"}) EXPECT_EQ(CountOf(table, 0), 6071020409u) << table;
  // Three different White men, one a pawn, give one count whatever the other two are: 106500 (the
  // bishop's one-man total with pawns) x 48 pawn squares x 60 x 59 for the other two men.
  for (const char* table : {"kbnpkb", "krnpkb", "krbpkb", "kqnpkb", "kqbpkb", "kqrpkb"})
    EXPECT_EQ(CountOf(table, 1), 18096480000u) << table;
  // Here Black's pawn leads: its one-man total 81664 times 61 x 60 x 59 placements of three
  // different White pieces is 17634524160.
  EXPECT_EQ(CountOf("krbnkp", 1), 17634524160u);
  EXPECT_EQ(CountOf("kpppkp", 1), 1348100424u);
}

}  // namespace
