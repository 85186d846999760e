// Properties of every table side's indexer on random legal positions (fixed seeds): it agrees
// with the test reference, stays below the entry count, and gives one index to a position's
// images, to any slot order of like men and, where it has no en-passant range, to any square.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <set>
#include <string>

#include "support/tb_index_reference.h"
#include "tablebases/index/indexer.h"
#include "tablebases/index/table_names.h"

namespace ref = test_support::tb_ref;

namespace {

constexpr int kPositionsPerSide = 1500;

struct TableRun {
  const char* label;
  int first, last;
};

void PrintTo(const TableRun& r, std::ostream* os) { *os << "tables " << r.first << "-" << r.last; }

std::string RunName(const ::testing::TestParamInfo<TableRun>& info) { return info.param.label; }

const auto kAllTables = ::testing::Values(
    TableRun{"ThreeAndFourMen", 1, 35}, TableRun{"FiveMen", 36, 145}, TableRun{"ThreeAgainstThreePawnless", 146, 200},
    TableRun{"ThreeAgainstThreeWithPawns", 201, 265}, TableRun{"FourAgainstTwoPawnless", 266, 345},
    TableRun{"FourAgainstTwoWithPawns", 346, 440});

// One side of a table: its indexer, its count and the reference.
struct Side {
  const ref::Table& table;
  int side;
  PositionIndexer indexer;
  uint64_t count;

  Side(const ref::Table& t, int s)
      : table(t), side(s), indexer(nullptr), count(0) {
    const TableIndexing* indexing = FindTableIndexing(t.name);
    if (indexing == nullptr) throw std::invalid_argument(t.name);
    indexer = s == 0 ? indexing->index_white : indexing->index_black;
    count = indexing->entry_count[s];
  }
  uint64_t Index(const ref::Position& p, int flip = 0) const {
    return indexer(ref::ListOf(table.m, p, 0), ref::ListOf(table.m, p, 1), p.enpassant, flip);
  }
  bool Pawnless() const { return !table.m.Pawns(); }
  // Whether the side gives positions with an en-passant square a range of their own.
  bool HasPassantRange() const { return table.side[table.side[side].twin ? 0 : side].has_passant; }
  uint64_t NormalEnd() const {
    return ref::NormalSize(table.side[side].twin ? table.side[0] : table.side[side]);
  }
  std::string Name() const { return std::string(table.name) + " side " + std::to_string(side); }
};

// Both kings on the a1-h8 diagonal once the pawnless board is normalised for the side.
bool KingsOnTheDiagonal(const ref::Table& t, int side, const ref::Position& p) {
  const ref::Frame f = ref::Normalise(t.side[side], p, 0);
  const int a = f.p.king[0], b = f.p.king[1];
  return ref::File(a) == ref::Rank(a) && ref::File(b) == ref::Rank(b);
}

void ExpectImagesShareTheIndex(const Side& s, const ref::Position& p, uint64_t index) {
  const ref::Material& m = s.table.m;
  EXPECT_EQ(s.Index(ref::ReversedSlots(m, p)), index) << s.Name() << ": slot order";
  if (s.Pawnless()) {
    const uint64_t reflected = s.Index(ref::MapSquares(m, p, [](int x) { return ref::Symmetry(4, x); }));
    const bool two_numbers = KingsOnTheDiagonal(s.table, s.side, p);
    std::set<uint64_t> seen;
    for (int g = 0; g < 8; g++) {
      const uint64_t image = s.Index(ref::MapSquares(m, p, [g](int x) { return ref::Symmetry(g, x); }));
      seen.insert(image);
      if (two_numbers) {
        EXPECT_TRUE(image == index || image == reflected) << s.Name() << ": symmetry " << g;
      } else {
        EXPECT_EQ(image, index) << s.Name() << ": symmetry " << g;
      }
    }
    if (two_numbers) {
      EXPECT_EQ(seen, (std::set<uint64_t>{index, reflected})) << s.Name();
    }
    EXPECT_EQ(s.Index(p, 1), index) << s.Name() << ": flip";
    return;
  }
  EXPECT_EQ(s.Index(ref::MapSquares(m, p, [](int x) { return x ^ 7; })), index) << s.Name() << ": file mirror";
  // Colours reversed on the real board and the board turned: the probe passes flip 1.
  EXPECT_EQ(s.Index(ref::MapSquares(m, p, [](int x) { return x ^ 56; }), 1), index) << s.Name() << ": turned";
  EXPECT_EQ(s.Index(ref::MapSquares(m, p, [](int x) { return x ^ 63; }), 1), index) << s.Name() << ": both";
}

class IndexProperties : public ::testing::TestWithParam<TableRun> {
 protected:
  static void SetUpTestSuite() { BuildIndexSupportTables(); }
};

TEST_P(IndexProperties, RandomPositionsOfEverySide) {
  std::mt19937_64 rng(0x5EED0000u + GetParam().first);
  std::uniform_int_distribution<int> any_square(0, 63);
  for (int number = GetParam().first; number <= GetParam().last; number++) {
    const ref::Table table = ref::TableOf(number);
    for (int side = 0; side < 2; side++) {
      const Side s(table, side);
      for (int n = 0; n < kPositionsPerSide; n++) {
        const ref::Position p = ref::RandomLegalPosition(table.m, side, false, rng);
        const uint64_t index = s.Index(p);
        ASSERT_LT(index, s.count) << s.Name();
        ASSERT_EQ(index, table.Index(side, p, 0)) << s.Name() << ": reference";
        ExpectImagesShareTheIndex(s, p, index);
        if (!s.HasPassantRange()) {
          ref::Position with_square = p;
          with_square.enpassant = any_square(rng);
          EXPECT_EQ(s.Index(with_square), index) << s.Name() << ": en-passant square " << with_square.enpassant;
          continue;
        }
        const ref::Position e = ref::RandomLegalPosition(table.m, side, true, rng);
        const uint64_t passant = s.Index(e);
        ASSERT_GE(passant, s.NormalEnd()) << s.Name() << ": en passant";
        ASSERT_LT(passant, s.count) << s.Name() << ": en passant";
        ASSERT_EQ(passant, table.Index(side, e, 0)) << s.Name() << ": en passant, reference";
        ExpectImagesShareTheIndex(s, e, passant);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllTables, IndexProperties, kAllTables, RunName);

// Input outside the callers' guarantee (touching kings, men on one square or on squares their
// kind may not take, any en-passant square) gives a meaningless index but reads nothing outside
// the tables; the sanitizer builds tell.
TEST(IndexProperties, InputOutsideTheGuaranteeReadsInsideTheTables) {
  BuildIndexSupportTables();
  std::mt19937_64 rng(0xBAD1u);
  std::uniform_int_distribution<int> any_square(0, 63);
  uint64_t sum = 0;
  for (int number = 1; number <= kTableCount; number++) {
    const ref::Table table = ref::TableOf(number);
    const TableIndexing* indexing = FindTableIndexing(table.name);
    ASSERT_NE(indexing, nullptr) << table.name;
    for (int n = 0; n < 64; n++) {
      TablePieceList lists[2];
      for (TablePieceList& l : lists)
        for (int32_t& sq : l.squares) sq = any_square(rng);
      const int king = lists[0].squares[15];
      if (n % 2 == 0) lists[1].squares[15] = ref::File(king) < 7 ? king + 1 : king - 1;  // touching kings
      if (n < 8) lists[1].squares[15] = king;                                              // one square
      const int ep = n % 4 == 0 ? kNoEnPassantSquare : any_square(rng);
      sum += indexing->index_white(lists[0], lists[1], ep, n & 1);
      sum += indexing->index_black(lists[0], lists[1], ep, n & 1);
    }
  }
  EXPECT_NE(sum, 0u);
}

// The members of tables 201-440 that order their men otherwise than the rule of tables 1-200.
struct Listed {
  const char* tables;
  int side;  // -1 both
};
const Listed kOtherOrders[] = {
    {"knpknp kbpknp kbpkbp kbnknp kbnkbp krpknp krpkbp krpkbn krpkrp krnknp krnkbp krnkrp krbknp krbkbp krbkrp "
     "kqpknp kqpkbp kqpkbn kqpkrp kqpkrn kqpkrb kqpkqp kqnknp kqnkbp kqnkrp kqnkqp kqbknp kqbkbp kqbkrp kqbkqp "
     "kqrknp kqrkbp kqrkrp kqrkqp",
     -1},
    {"knnknp kbbknp kbbkbp krrknp krrkbp krrkrp kqqknp kqqkbp kqqkrp kqqkqp", 0},
    {"knpkpp kbpkpp kbpknn kbnkpp krpkpp krpknn krpkbb krnkpp krbkpp kqpkpp kqpknn kqpkbb kqpkrr kqnkpp kqbkpp "
     "kqrkpp kbbnkp krrnkp krrbkp kqqnkp kqqbkp kqqrkp",
     1},
    {"kppkpp", 1},  // the twin reads White's pawns turned as well
};

bool OrdersOtherwise(const std::string& table, int side) {
  for (const Listed& l : kOtherOrders) {
    if (l.side != -1 && l.side != side) continue;
    const std::string names = std::string(" ") + l.tables + " ";
    if (names.find(" " + table + " ") != std::string::npos) return true;
  }
  return false;
}

class IndexAgainstTheGeneralRule : public ::testing::TestWithParam<TableRun> {
 protected:
  static void SetUpTestSuite() { BuildIndexSupportTables(); }
};

TEST_P(IndexAgainstTheGeneralRule, OnlyTheListedMembersOrderTheirMenOtherwise) {
  constexpr int kPositions = 200;
  std::mt19937_64 rng(0xC0FFEEu + GetParam().first);
  int listed = 0;
  for (int number = GetParam().first; number <= GetParam().last; number++) {
    const ref::Table table = ref::TableOf(number);
    const ref::Table general = ref::TableOf(number, true);
    for (int side = 0; side < 2; side++) {
      const Side s(table, side);
      const bool otherwise = OrdersOtherwise(table.name, side);
      listed += otherwise;
      int differing = 0;
      for (int n = 0; n < kPositions; n++) {
        const ref::Position p = ref::RandomLegalPosition(table.m, side, false, rng);
        const uint64_t index = s.Index(p);
        const uint64_t by_general_rule = general.Index(side, p, 0);
        if (!otherwise) {
          ASSERT_EQ(index, by_general_rule) << s.Name();
        }
        differing += index != by_general_rule;
      }
      if (otherwise) {
        EXPECT_GT(differing, 0) << s.Name() << " gives the general rule's index everywhere";
      }
    }
  }
  // Both sides of 34 tables, side 0 of 10, side 1 of 16 and the twin; side 1 of six 4+2 tables.
  const int expected_listed = GetParam().first == 201 ? 34 * 2 + 10 + 16 + 1 : GetParam().first == 346 ? 6 : 0;
  EXPECT_EQ(listed, expected_listed);
}

INSTANTIATE_TEST_SUITE_P(SixMenTables, IndexAgainstTheGeneralRule,
                         ::testing::Values(TableRun{"ThreeAgainstThreeWithPawns", 201, 265},
                                           TableRun{"FourAgainstTwoPawnless", 266, 345},
                                           TableRun{"FourAgainstTwoWithPawns", 346, 440}),
                         RunName);

}  // namespace
