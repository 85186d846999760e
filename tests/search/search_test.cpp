/*
 * Runs real searches on known positions and checks scores, printed variations and draw detection.
 * Positions come from EPD files read by ReadEpd or from FEN strings, and SearchToDepth supplies
 * the score. Moves read back from text are made on the root block ply by ply and taken back in
 * reverse, because the block is shared by all steps of a test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "notation/movetext.h"
#include "support/engine_fixture.h"
#include "support/shared_data.h"
#include "support/captured_stdout.h"

namespace {

using namespace test_support;

class Search : public ::testing::Test {
 protected:
  void SetUp() override { PrepareEngineForTest(); }
};

struct EpdRecord {
  std::string fen;
  int mate_distance = 0;  // "dm" operation, 0 when absent
};

// Takes the first four fields as the position and scans the rest of the line only for " dm ". A
// file that cannot be opened gives an empty list, which the callers catch by checking the size.
std::vector<EpdRecord> ReadEpd(const std::string& name) {
  std::vector<EpdRecord> records;
  std::ifstream in(std::string(MORVIK_DATA_DIR) + "/epd/" + name);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string placement, side, castling, ep;
    words >> placement >> side >> castling >> ep;
    EpdRecord r;
    r.fen = placement + " " + side + " " + castling + " " + ep;
    size_t dm = line.find(" dm ");
    // The offset of 4 skips " dm " itself, and atoi stops at the first non-digit, so " dm 2;"
    // gives 2.
    if (dm != std::string::npos) r.mate_distance = std::atoi(line.c_str() + dm + 4);
    records.push_back(r);
  }
  return records;
}

// Mate announcements of a published test suite are outside truth for the mate scores.
TEST_F(Search, FindsTheSuiteMatesExactly) {
  REQUIRE_SHARED_DATA();
  std::vector<EpdRecord> records = ReadEpd("wac.epd");
  ASSERT_GT(records.size(), 100u);
  int checked = 0;
  for (const EpdRecord& r : records) {
    // Only mates in one to three are tried, and at most twelve of them, which bounds the search
    // time.
    if (r.mate_distance < 1 || r.mate_distance > 3 || checked >= 12) continue;
    SCOPED_TRACE(r.fen);
    Color side = SetPosition(r.fen);
    // A mate in n scores MateValue - 2n and is searched to depth 2n + 1: for n = 2 that is depth 5
    // and MateValue - 4.
    EXPECT_EQ(SearchToDepth(side, 2 * r.mate_distance + 1), MateValue - 2 * r.mate_distance);
    EXPECT_TRUE(LineIsLegal(RootBlock()->lines.variations[0], side));
    checked++;
  }
  // Keeps the test from passing with hardly any mates tried.
  EXPECT_GE(checked, 8);
}

// Every variation the search prints replays move by move from the root.
TEST_F(Search, PrintedVariationsAreLegal) {
  REQUIRE_SHARED_DATA();
  std::vector<EpdRecord> records = ReadEpd("bratko-kopec.epd");
  ASSERT_GE(records.size(), 10u);
  // With no node threshold the early, small iterations are printed and checked too.
  search_limits.noise_nodes = 0;
  for (size_t i = 0; i < 10; i++) {
    SCOPED_TRACE(records[i].fen);
    Color side = SetPosition(records[i].fen);
    verbosity_mask = MessageChanges | MessageVariation;
    const std::string output = OutputOf([&] { SearchToDepth(side, 6); });
    verbosity_mask = 0;

    // Collect each variation: its first line carries depth, time and score columns.
    std::vector<std::vector<std::string>> lines;
    std::istringstream text(output);
    std::string row;
    while (std::getline(text, row)) {
      if (row.find("!!") != std::string::npos || row.find("depth") != std::string::npos) continue;
      std::istringstream tokens(row);
      std::vector<std::string> words;
      for (std::string w; tokens >> w;) words.push_back(w);
      if (words.empty()) continue;
      // Wrapped rows start with 36 blanks. A row shorter than that compares unequal, so it is not
      // taken for a continuation.
      const bool continuation = row.compare(0, 36, std::string(36, ' ')) == 0;
      if (continuation && !lines.empty()) {
        lines.back().insert(lines.back().end(), words.begin(), words.end());
      } else if (words.size() > 3) {
        // Drops the depth, time and score columns; the size check above guarantees at least one
        // word after them.
        lines.emplace_back(words.begin() + 3, words.end());
      }
    }
    ASSERT_FALSE(lines.empty()) << output;
    SearchBlock* block = RootBlock();
    for (const auto& line : lines) {
      std::vector<MoveWord> made;
      for (const std::string& word : line) {
        // Passes over markers such as <HT>, bracketed text, "..." and move numbers like "12.",
        // leaving only moves. Words read with >> are never empty, so front and back can be
        // accessed.
        if (word[0] == '<' || word[0] == '(' || word == "..." || (word.back() == '.' && isdigit(word[0]))) continue;
        const int ply = static_cast<int>(made.size()) + 1;
        const Color mover = (ply & 1) ? side : side ^ 1;
        std::vector<char> move_text(word.begin(), word.end());
        move_text.push_back(0);
        MoveWord m = ParseMoveText(block, move_text.data(), ply, mover, 1, 0);
        ASSERT_NE(m, 0u) << "unreadable or illegal move " << word << " in:\n" << output;
        ApplyMove(block, ply, m, mover);
        // Checked after the move is made, since only then can it be seen whether the mover left
        // the king in check.
        ASSERT_FALSE(IsInCheck(block, mover)) << word;
        made.push_back(m);
      }
      // Last move first, so the next variation starts from the root again.
      for (int ply = static_cast<int>(made.size()); ply >= 1; ply--)
        RetractMove(block, ply, made[ply - 1], (ply & 1) ? side : side ^ 1);
    }
  }
  search_limits.noise_nodes = 200000;
}

TEST_F(Search, RepetitionInTheTreeIsADraw) {
  Color side = SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  SearchBlock* block = RootBlock();
  const char* moves[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (const char* text : moves) {
    std::vector<char> move_text(text, text + std::strlen(text) + 1);
    MoveWord m = ParseMoveText(block, move_text.data(), 0, side, 1, 0);
    ASSERT_NE(m, 0u);
    // Played as game moves, not tree moves: after four of them the starting position is back with
    // the first side to move, and the position after Nf3 is part of the game's past.
    ApplyGameMove(block, m, side);
    side ^= 1;
  }
  std::vector<char> again = {'N', 'f', '3', 0};
  // Tree moves start at ply 1, so that ply needs the state of the current game position.
  block->plies.ply_state[1] = block->plies.ply_state[0];
  MoveWord m = ParseMoveText(block, again.data(), 1, side, 1, 0);
  ApplyMove(block, 1, m, side);
  EXPECT_TRUE(IsDrawByRule(block, 2, side ^ 1)) << "the position after Nf3 occurred before";
  RetractMove(block, 1, m, side);
  std::vector<char> other = {'e', '4', 0};
  // A pawn move leads to a position that has not occurred, so the same query must now say no.
  m = ParseMoveText(block, other.data(), 1, side, 1, 0);
  ApplyMove(block, 1, m, side);
  EXPECT_FALSE(IsDrawByRule(block, 2, side ^ 1));
  RetractMove(block, 1, m, side);
}

TEST_F(Search, FiftyMoveRuleOutweighsAMate) {
  Color side = SetPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  EXPECT_EQ(SearchToDepth(side, 3), MateValue - 2);
  side = SetPosition("6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  RootBlock()->plies.ply_state[0].rule50_count = 99;
  RootBlock()->plies.ply_state[1].rule50_count = 99;
  // The search just done left its results for this very position in the tables; a stored mate
  // score could otherwise answer the second search.
  EmptyHashTables();
  // Every reply reaches the hundredth reversible half-move, except the pawn moves, which are
  // answered by the same rule one ply later.
  EXPECT_EQ(SearchToDepth(side, 3), 1);
}

}  // namespace
