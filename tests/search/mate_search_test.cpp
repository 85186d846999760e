/*
 * Checks that searches return exact mate scores and legal lines. The oracle first finds the
 * shortest mate of each position and of its colour-flipped twin; the search must then return the
 * score this distance implies, once with empty hash tables and once with those it has just filled.
 * Roots without a legal move are checked separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "support/engine_fixture.h"
#include "support/mate_oracle.h"

namespace {

using namespace test_support;

// The same position with colours exchanged and the board mirrored rank for rank.
std::string ColourFlipped(const std::string& fen) {
  std::string placement = fen.substr(0, fen.find(' '));
  std::string rest = fen.substr(fen.find(' ') + 1);
  std::vector<std::string> ranks;
  size_t start = 0;
  for (size_t slash; (slash = placement.find('/', start)) != std::string::npos; start = slash + 1)
    ranks.push_back(placement.substr(start, slash - start));
  ranks.push_back(placement.substr(start));
  std::reverse(ranks.begin(), ranks.end());
  std::string out;
  for (size_t i = 0; i < ranks.size(); i++) {
    // Flipping bit 0x20 swaps the case of a letter and with it the colour of the piece; digits,
    // which count empty squares, stay.
    for (char c : ranks[i]) out += std::isalpha(static_cast<unsigned char>(c)) ? (c ^ 0x20) : c;
    if (i + 1 < ranks.size()) out += '/';
  }
  std::string side = rest.substr(0, 1) == "w" ? "b" : "w";
  std::string castling = rest.substr(2, rest.find(' ', 2) - 2);
  std::string swapped;
  for (char c : castling) swapped += c == '-' ? c : static_cast<char>(c ^ 0x20);
  // Swapping case turns KQkq into kqKQ; sorting restores the usual order, as capitals come first
  // in ASCII.
  std::sort(swapped.begin(), swapped.end());
  // The en passant field is written as - whatever the input had, which fits the fixtures, as none
  // of them has one.
  return out + " " + side + " " + swapped + " -";
}

// Positions with a forced mate in 1 to 4 moves; the oracle gives the exact distance.
const char* kMatePositions[] = {
    "6k1/5ppp/8/8/8/8/8/R5K1 w - -",
    "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -",
    "8/8/8/8/2K4Q/8/2k5/8 w - -",
    "8/1N6/8/3K4/8/2Q5/8/1k6 w - -",
    "N7/8/1Q6/3K2k1/8/8/8/8 w - -",
    "5N2/4Q3/8/8/8/8/2K5/7k w - -",
};

class MateSearch : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngineForTest(); }
};

TEST_F(MateSearch, FindsExactMateScoreWithLegalLine) {
  int distances_seen[5] = {0};
  for (const char* base : kMatePositions) {
    for (const std::string& fen : {std::string(base), ColourFlipped(base)}) {
      SCOPED_TRACE(fen);
      Color side = SetPosition(fen);
      int n = 0;
      // Trying k upwards makes the first success the shortest mate.
      for (int k = 1; k <= 4 && !n; k++)
        if (ForcesMateWithin(RootBlock(), 1, side, k)) n = k;
      ASSERT_GT(n, 0) << "fixture has no mate in 4";
      distances_seen[n]++;
      // A mate in 2 scores MateValue - 4 and takes 3 plies, so the search depth of 5 below covers
      // it.
      const int expected = MateValue - 2 * n;
      for (int pass = 0; pass < 2; pass++) {  // empty table, then warm
        SCOPED_TRACE(pass == 0 ? "empty table" : "warm table");
        if (pass == 0) EmptyHashTables();
        SetPosition(fen);
        const int value = SearchToDepth(side, 2 * n + 1);
        EXPECT_EQ(value, expected);
        const PrincipalVariation& line = RootBlock()->lines.variations[0];
        ASSERT_TRUE(LineIsLegal(line, side));
        // A line that ends in a table hit may stop short; a searched one runs to the mate.
        if (line.path_origin == 0) EXPECT_EQ(line.pathl, 2 * n - 1);
        else EXPECT_LE(line.pathl, 2 * n - 1);
      }
    }
  }
  for (int n = 1; n <= 4; n++) EXPECT_GT(distances_seen[n], 0) << "no fixture mates in " << n;
}

TEST_F(MateSearch, RootWithoutMovesScoresAtOnce) {
  Color side = SetPosition("7k/5Q2/6K1/8/8/8/8/8 b - -");  // stalemate
  EXPECT_EQ(SearchToDepth(side, 5), 1) << "a draw is worth the draw score to the side at the root";
  side = SetPosition("7k/6Q1/6K1/8/8/8/8/8 b - -");  // mated
  // The root counts as ply 1, so being mated there scores one short of MateValue, with a minus
  // sign for the losing side.
  EXPECT_EQ(SearchToDepth(side, 5), -(MateValue - 1));
}

}  // namespace
