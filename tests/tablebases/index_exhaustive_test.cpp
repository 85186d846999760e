// Every legal position of the small tables, and every placement of the men of some six-man
// tables for one king pair: indices stay below the count, images share one index and no two
// other positions share one.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/tb_index_lists.h"
#include "support/tb_index_reference.h"
#include "tablebases/index/indexer.h"

namespace ref = test_support::tb_ref;

namespace {

// A set of indices kept as pages of bits: the indices of one king pair lie close together.
class IndexSet {
 public:
  // False when the index was in the set already.
  bool Insert(uint64_t index) {
    if (last_ == nullptr || index >> kPageBits != last_page_) {
      last_page_ = index >> kPageBits;
      last_ = &pages_[last_page_];
      if (last_->empty()) last_->assign(kPageWords, 0);
    }
    uint64_t& word = (*last_)[(index & kPageMask) >> 6];
    const uint64_t bit = uint64_t{1} << (index & 63);
    if (word & bit) return false;
    word |= bit;
    return true;
  }

 private:
  static constexpr int kPageBits = 20;
  static constexpr uint64_t kPageMask = (uint64_t{1} << kPageBits) - 1;
  static constexpr size_t kPageWords = (size_t{1} << kPageBits) / 64;
  std::unordered_map<uint64_t, std::vector<uint64_t>> pages_;
  uint64_t last_page_ = 0;
  std::vector<uint64_t>* last_ = nullptr;  // the page used last (map entries stay in place)
};

// A position as the indexer gets it.
struct Lists {
  TablePieceList list[2];
  int enpassant;
};

struct Side {
  ref::Table table;
  int side;
  PositionIndexer indexer;
  uint64_t count;
  std::vector<std::pair<int, int>> slots;  // (list, slot) of every man

  Side(const char* name, int s) : table(ref::TableOf(ref::TableNumber(name))), side(s) {
    const TableIndexing* indexing = FindTableIndexing(name);
    if (indexing == nullptr) throw std::invalid_argument(name);
    indexer = s == 0 ? indexing->index_white : indexing->index_black;
    count = indexing->entry_count[s];
    for (int l = 0; l < 2; l++) {
      slots.push_back({l, 15});
      for (int t = ref::kPawn; t <= ref::kQueen; t++)
        for (int i = 0; i < table.m.men[l][t]; i++) slots.push_back({l, 3 * (t - 1) + i});
    }
  }
  Lists ListsOf(const ref::Position& p) const {
    return Lists{{ref::ListOf(table.m, p, 0), ref::ListOf(table.m, p, 1)}, p.enpassant};
  }
  uint64_t Index(const Lists& l, int flip = 0) const { return indexer(l.list[0], l.list[1], l.enpassant, flip); }
  uint64_t Index(const ref::Position& p) const { return Index(ListsOf(p)); }
  // The lists with every square (and the en-passant square) mapped by f.
  template <class F>
  Lists Image(const Lists& l, F f) const {
    Lists image = l;
    for (auto [list, slot] : slots) image.list[list].squares[slot] = f(l.list[list].squares[slot]);
    if (l.enpassant != ref::kNone) image.enpassant = f(l.enpassant);
    return image;
  }
  uint64_t NormalEnd() const { return ref::NormalSize(table.side[side].twin ? table.side[0] : table.side[side]); }
  bool Pawnless() const { return !table.m.Pawns(); }
};

// Normalised king pairs of the side (the king to move first): files a-d with pawns; the a1-d1-d4
// triangle without, the other king on or below the diagonal when the king to move is on it.
std::vector<std::pair<int, int>> NormalisedKingPairs(bool pawnless) {
  std::vector<std::pair<int, int>> pairs;
  for (int k = 0; k < 64; k++)
    for (int o = 0; o < 64; o++) {
      if (ref::Adjacent(k, o)) continue;
      const int f = ref::File(k), r = ref::Rank(k);
      if (!pawnless && f > 3) continue;
      if (pawnless && (f > 3 || r > f || (r == f && ref::Rank(o) > ref::File(o)))) continue;
      pairs.push_back({k, o});
    }
  return pairs;
}

// Every legal position with the given kings (king of the side to move first), like men on
// rising squares; with pawns on both sides, also every legal position with an en-passant square.
template <class Visit>
void ForEachLegalPosition(const Side& s, const std::vector<std::pair<int, int>>& kings, const Visit& visit) {
  const ref::Material& m = s.table.m;
  struct Man {
    int list, type, i;
  };
  std::vector<Man> men;
  for (int l = 0; l < 2; l++)
    for (int t = ref::kPawn; t <= ref::kQueen; t++)
      for (int i = 0; i < m.men[l][t]; i++) men.push_back({l, t, i});
  const bool passant = m.men[0][ref::kPawn] > 0 && m.men[1][ref::kPawn] > 0;
  const int waiting = 1 - s.side, step = s.side == 0 ? 8 : -8;
  ref::Position p;
  std::function<void(size_t, uint64_t)> place = [&](size_t n, uint64_t occupied) {
    if (n == men.size()) {
      p.enpassant = ref::kNone;
      if (!ref::IsLegal(m, p, s.side)) return;
      visit(p);
      if (!passant) return;
      for (int i = 0; i < m.men[waiting][ref::kPawn]; i++) {
        p.enpassant = p.men[waiting][ref::kPawn][i] + step;
        if (ref::IsLegal(m, p, s.side)) visit(p);
      }
      return;
    }
    const Man& man = men[n];
    int first = man.type == ref::kPawn ? 8 : 0;
    const int last = man.type == ref::kPawn ? 55 : 63;
    if (man.i > 0) first = std::max(first, p.men[man.list][man.type][man.i - 1] + 1);
    for (int sq = first; sq <= last; sq++) {
      if (occupied >> sq & 1) continue;
      p.men[man.list][man.type][man.i] = sq;
      place(n + 1, occupied | uint64_t{1} << sq);
    }
  };
  for (auto [k, o] : kings) {
    p.king[s.side] = k;
    p.king[waiting] = o;
    place(0, uint64_t{1} << k | uint64_t{1} << o);
  }
}

// ---- every legal position of tables 1-20 and kbnk
class IndexExhaustive : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { BuildIndexSupportTables(); }
};

TEST_P(IndexExhaustive, EveryLegalPositionOfTheTable) {
  for (int side = 0; side < 2; side++) {
    const Side s(GetParam(), side);
    const std::string name = std::string(GetParam()) + " side " + std::to_string(side);
    IndexSet seen;
    uint64_t largest = 0, positions = 0, sampled_mismatches = 0;
    ForEachLegalPosition(s, NormalisedKingPairs(s.Pawnless()), [&](const ref::Position& p) {
      const Lists lists = s.ListsOf(p);
      const uint64_t index = s.Index(lists);
      ASSERT_LT(index, s.count) << name;
      ASSERT_TRUE(seen.Insert(index)) << name << ": a second position at " << index;
      largest = std::max(largest, index);
      if (positions++ % 101 == 0) sampled_mismatches += index != s.table.Index(side, p, 0);
      if (p.enpassant != ref::kNone) {
        ASSERT_GE(index, s.NormalEnd()) << name;
      }
      if (s.Pawnless()) {
        // With both kings on the diagonal the images that exchange files and ranks take the
        // number of the reflected position, itself a position of this walk; else all share one.
        const bool kings_on_diagonal = ref::File(p.king[0]) == ref::Rank(p.king[0]) &&
                                       ref::File(p.king[1]) == ref::Rank(p.king[1]);
        const uint64_t reflected =
            kings_on_diagonal ? s.Index(s.Image(lists, [](int x) { return ref::Symmetry(4, x); })) : index;
        for (int g = 1; g < 8; g++) {
          const uint64_t image = s.Index(s.Image(lists, [g](int x) { return ref::Symmetry(g, x); }));
          ASSERT_EQ(image, g >= 4 ? reflected : index) << name << ": symmetry " << g;
        }
        ASSERT_EQ(s.Index(lists, 1), index) << name << ": flip";
      } else {
        ASSERT_EQ(s.Index(s.Image(lists, [](int x) { return x ^ 7; })), index) << name << ": mirror";
        ASSERT_EQ(s.Index(s.Image(lists, [](int x) { return x ^ 56; }), 1), index) << name << ": turned";
        ASSERT_EQ(s.Index(s.Image(lists, [](int x) { return x ^ 63; }), 1), index) << name << ": both";
      }
    });
    EXPECT_EQ(sampled_mismatches, 0u) << name << ": against the reference";
    EXPECT_EQ(largest + 1, s.count) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(SmallTables, IndexExhaustive,
                         ::testing::Values("kpk", "knk", "kbk", "krk", "kqk", "kpkp", "knkp", "knkn", "kbkp", "kbkn",
                                           "kbkb", "krkp", "krkn", "krkb", "krkr", "kqkp", "kqkn", "kqkb", "kqkr",
                                           "kqkq", "kbnk"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---- all placements of the men of a six-man table for one king pair
struct Slice {
  const char* table;
  int side;
  const char* king_to_move;
  const char* other_king;
};

void PrintTo(const Slice& s, std::ostream* os) {
  *os << s.table << " side " << s.side << ", kings " << s.king_to_move << " " << s.other_king;
}

std::string SliceName(const ::testing::TestParamInfo<Slice>& info) {
  return std::string(info.param.table) + "_side" + std::to_string(info.param.side);
}

class IndexSlice : public ::testing::TestWithParam<Slice> {
 protected:
  static void SetUpTestSuite() { BuildIndexSupportTables(); }
};

TEST_P(IndexSlice, EveryPlacementForOneKingPair) {
  const Slice& slice = GetParam();
  const Side s(slice.table, slice.side);
  const int k = test_support::SquareOfText(slice.king_to_move), o = test_support::SquareOfText(slice.other_king);
  IndexSet seen;
  uint64_t positions = 0, passant = 0;
  ForEachLegalPosition(s, {{k, o}}, [&](const ref::Position& p) {
    const uint64_t index = s.Index(p);
    ASSERT_LT(index, s.count) << slice.table;
    ASSERT_TRUE(seen.Insert(index)) << slice.table << ": a second position at " << index;
    positions++;
    passant += p.enpassant != ref::kNone;
  });
  EXPECT_GT(positions, 0u);
  if (s.table.m.men[0][ref::kPawn] > 0 && s.table.m.men[1][ref::kPawn] > 0) {
    EXPECT_GT(passant, 0u);
  }
}

// The king of the side to move first; with pawns on both sides the kings leave the pushed
// pawns' start squares free. The pawnless slices put both kings on the diagonal.
INSTANTIATE_TEST_SUITE_P(SixMenTables, IndexSlice,
                         ::testing::Values(Slice{"kppkpp", 0, "c1", "g1"}, Slice{"kppkpp", 1, "c8", "g8"},
                                           Slice{"krpkbn", 0, "b2", "f7"}, Slice{"krpkbn", 1, "c6", "g2"},
                                           Slice{"kbpknn", 0, "d3", "h8"}, Slice{"kbpknn", 1, "a5", "e1"},
                                           Slice{"knnnkn", 0, "b2", "f6"}, Slice{"knnnkn", 1, "c3", "g7"},
                                           Slice{"krbnkn", 0, "b2", "f6"}, Slice{"krbnkn", 1, "d4", "a1"},
                                           Slice{"kbbnkp", 0, "c2", "e7"}, Slice{"kbbnkp", 1, "b7", "f2"},
                                           Slice{"kpppkp", 0, "c1", "g1"}, Slice{"kpppkp", 1, "c8", "g8"}),
                         SliceName);

}  // namespace
