// Test-only: the games of a PGN file one by one, as the outside readers read them: the SAN moves
// of each game's main line that pgn-extract and chess.js (tests/oracle/pgn_games.js) give, or
// kRefusedGame where a reader reports a fault in it. A game begins at an "[Event " line.
#pragma once
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/command_output.h"
#include "support/epd_oracles.h"
#include "support/text_files.h"

namespace test_support {

inline const std::string kRefusedGame = "!";

inline std::vector<std::string> SplitGames(const std::string& text) {
  std::vector<std::string> games;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("[Event ", 0) == 0 || games.empty()) games.emplace_back();
    games.back() += line + "\n";
  }
  return games;
}

// pgn-extract's moves of each game of the file, each game read alone.
inline std::vector<std::string> PgnExtractGameMoves(const std::string& program, const std::string& path) {
  std::vector<std::string> moves;
  for (const std::string& game : SplitGames(ReadText(path))) {
    const std::string name = TempPath("game.pgn"), errors = TempPath("game.err");
    WriteText(name, game);
    const std::string text = CommandText(program + " -Wsan -C -N -V --notags -w 100000 -s " + Quoted(name) + " 2>" +
                                         Quoted(errors));
    const bool refused = !ReadText(errors).empty();
    std::remove(name.c_str());
    std::remove(errors.c_str());
    std::istringstream words(text);
    std::string line;
    for (std::string word; words >> word;) {
      const bool number = word.back() == '.';
      const bool result = word == "*" || word == "1-0" || word == "0-1" || word == "1/2-1/2";
      if (!number && !result) line += (line.empty() ? "" : " ") + word;
    }
    moves.push_back(refused ? kRefusedGame : line);
  }
  return moves;
}

// chess.js's moves of each game of the file.
inline std::vector<std::string> ChessJsGameMoves(const std::string& node, const std::string& path) {
  const std::string script = OracleScripts() + "/pgn_games.js";
  std::vector<std::string> moves;
  std::istringstream lines(CommandText(Quoted(node) + " " + Quoted(script) + " " + Quoted(path)));
  for (std::string line; std::getline(lines, line);) moves.push_back(line);
  return moves;
}

}  // namespace test_support
