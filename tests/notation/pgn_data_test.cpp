/*
 * Turns PGN files into lists of SAN tokens, then replays each game from the starting position.
 * Each token goes through the parser, is made and taken back at the root to check the king, and is
 * written out again for comparison with the file. Only then is the move played for good, so every
 * token is read in the position its predecessors left. A token that fails to parse ends the whole
 * test, while other mismatches are recorded and the replay goes on.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "notation/movetext.h"
#include "support/position.h"
#include "support/board_fixture.h"
#include "support/shared_data.h"

namespace {

const char kStartFen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The movetext of each game in a PGN file as SAN tokens: tag lines, comments, variations,
// annotation glyphs, move numbers and results removed.
std::vector<std::vector<std::string>> ReadGames(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::vector<std::string>> games;
  std::vector<std::string> moves;
  std::string line;
  // Both outlive a line, so a comment or variation may span several. Parentheses are counted
  // because variations nest; a brace comment ends at the first closing brace.
  int brace = 0, paren = 0;
  auto end_game = [&] {
    // Each tag line of a header calls this, so the empty list must be skipped or one header would
    // add many games.
    if (!moves.empty()) games.push_back(moves);
    moves.clear();
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A bracket at the start of a line inside a comment or variation is text, not a tag, and must
    // not split the game.
    if (brace == 0 && paren == 0 && !line.empty() && line[0] == '[') {
      end_game();
      continue;
    }
    std::string cleaned;
    for (size_t i = 0; i < line.size(); i++) {
      char c = line[i];
      if (brace) {
        if (c == '}') brace = 0;
        continue;
      }
      if (c == '{') {
        brace = 1;
        continue;
      }
      if (c == ';') break;
      if (c == '(') paren++;
      if (paren) {
        if (c == ')') paren--;
        continue;
      }
      // "12.e4" becomes "12 e4", so the number falls out as a word of its own.
      cleaned += c == '.' ? ' ' : c;
    }
    std::istringstream words(cleaned);
    std::string word;
    while (words >> word) {
      // Castling written with zeros also begins with a digit and is kept; "12", "1-0" and
      // "1/2-1/2" are dropped.
      bool number_or_result = std::isdigit(static_cast<unsigned char>(word[0])) && word != "0-0" && word != "0-0-0";
      if (word[0] == '$' || number_or_result) continue;
      if (word == "*") continue;
      moves.push_back(word);
    }
  }
  // No tag line follows the last game, so it is stored here.
  end_game();
  return games;
}

std::string WithoutMarks(std::string text) {
  while (!text.empty() && std::strchr("+#!?", text.back())) text.pop_back();
  return text;
}

// Every SAN move of real games reads as a legal move and is written back the same way; a
// mate that the file marks "+" is written "#".
TEST(PgnData, GamesReadAndWriteBack) {
  REQUIRE_SHARED_DATA();
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  const char* files[] = {"capablanca.pgn", "london1851.pgn"};
  int moves_checked = 0, mates = 0;
  for (const char* name : files) {
    std::string path = std::string(MORVIK_DATA_DIR) + "/pgn/" + name;
    std::vector<std::vector<std::string>> games = ReadGames(path);
    ASSERT_GE(games.size(), 100u) << path;
    for (size_t g = 0; g < games.size(); g++) {
      Color side = test_support::SetUpFen(kStartFen, block);
      for (size_t i = 0; i < games[g].size(); i++) {
        const std::string& token = games[g][i];
        char buffer[128];
        snprintf(buffer, sizeof buffer, "%s", token.c_str());
        MoveWord move = ParseMoveText(block, buffer, 0, side, 1, 0);
        ASSERT_NE(move, 0u) << name << " game " << g + 1 << " ply " << i + 1 << " " << token;
        // Legal: made at the root, the mover's king is safe.
        block->plies.ply_state[1] = block->plies.ply_state[0];
        // Only a trial: it is retracted before FormatMoveText, which needs the position the move
        // is played from.
        ApplyMove(block, 0, move, side);
        EXPECT_FALSE(IsInCheck(block, side)) << token;
        RetractMove(block, 0, move, side);
        std::string written = FormatMoveText(block, move, 0, side);
        EXPECT_EQ(WithoutMarks(written), WithoutMarks(token)) << name << " game " << g + 1 << " ply " << i + 1;
        char token_mark = token.back() == '+' || token.back() == '#' ? token.back() : 0;
        char written_mark = written.back() == '+' || written.back() == '#' ? written.back() : 0;
        // A written mate accepts "+" or "#" in the file but not a missing mark; any other move
        // must carry exactly the file's mark.
        if (written_mark == '#') {
          EXPECT_NE(token_mark, 0) << name << " game " << g + 1 << " " << token;
          mates++;
        } else {
          EXPECT_EQ(written_mark, token_mark) << name << " game " << g + 1 << " ply " << i + 1 << " " << token;
        }
        ApplyGameMove(block, move, side);
        side ^= 1;
        moves_checked++;
      }
    }
  }
  // Guards against passing with little tested, as when the reader drops most tokens.
  EXPECT_GT(moves_checked, 60000);
  EXPECT_GT(mates, 0);
}

}  // namespace
