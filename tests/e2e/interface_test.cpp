// Morvik under the real graphical interface: xboard, on a virtual X display, plays a short
// match of Morvik against fairymax. The games must end with results, every move of the saved
// PGN must be legal, and xboard's log must show no rejected move, no protocol error and no
// loss on time by Morvik; Morvik learns that it plays a program, and its name.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/board.h"
#include "search/records.h"
#include "notation/movetext.h"
#include "support/engine_state.h"
#include "support/position.h"
#include "support/child_process.h"
#include "xboard_display.h"

namespace {

using xboard_run::DisplayPrefix;
using xboard_run::Executable;
using xboard_run::kXboard;
using xboard_run::ReadWhole;

const char* const kFairymax = "/usr/games/fairymax";
const char* const kSetarch = "/usr/bin/setarch";

// fairymax 5.0b dies of a segmentation fault in about two starts of five when its address space
// is laid out at random, and in none of hundreds when it is not: it runs with a fixed layout
// where setarch can give it one.
std::string OpponentCommand() {
  if (Executable(kSetarch) && test_support::RunCommand(std::string(kSetarch) + " -R true >/dev/null 2>&1").Succeeded())
    return std::string("'") + kSetarch + " -R " + kFairymax + "'";
  return kFairymax;
}

struct PgnGame {
  std::string white, black, result, movetext;
};

std::string TagValue(const std::string& line) {
  size_t open = line.find('"'), close = line.rfind('"');
  return open == std::string::npos || close <= open ? "" : line.substr(open + 1, close - open - 1);
}

std::vector<PgnGame> ReadPgnGames(const std::string& text) {
  std::vector<PgnGame> games;
  std::stringstream lines(text);
  bool in_moves = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("[Event ", 0) == 0) {
      games.emplace_back();
      in_moves = false;
    }
    if (games.empty()) continue;
    PgnGame& game = games.back();
    if (line.rfind("[", 0) == 0) {
      if (line.rfind("[White ", 0) == 0) game.white = TagValue(line);
      if (line.rfind("[Black ", 0) == 0) game.black = TagValue(line);
      if (line.rfind("[Result ", 0) == 0) game.result = TagValue(line);
      continue;
    }
    if (!line.empty()) in_moves = true;
    if (in_moves) game.movetext += line + "\n";
  }
  return games;
}

// The SAN tokens of a movetext, without comments, variations, move numbers and the result.
std::vector<std::string> MoveTokens(const std::string& movetext, std::string* comments) {
  std::string plain;
  int braces = 0, parentheses = 0;
  for (char c : movetext) {
    if (c == '{') braces++;
    else if (c == '}') braces--;
    else if (braces) *comments += c;
    else if (c == '(') parentheses++;
    else if (c == ')') parentheses--;
    else if (!parentheses) plain += c;
  }
  std::vector<std::string> tokens;
  std::stringstream words(plain);
  for (std::string word; words >> word;) {
    if (word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*") continue;
    size_t start = word.find_first_not_of("0123456789.");
    if (start == std::string::npos) continue;
    word = word.substr(start);
    tokens.push_back(word);
  }
  return tokens;
}

// Plays the tokens from the start position; returns the first that is no legal move, or "".
std::string FirstIllegalMove(const std::vector<std::string>& tokens) {
  test_support::ResetEngineState();
  SearchBlock* root = RootBlock();
  Color side = white;
  for (const std::string& token : tokens) {
    char text[kMoveTextLimit + 1];
    std::snprintf(text, sizeof text, "%s", token.c_str());
    MoveWord move = ParseMoveText(root, text, 0, side, 1, 0);
    if (!move) return token;
    ApplyGameMove(root, move, side);
    side ^= 1;
  }
  return "";
}

// Far beyond what two games at 30 s a side take: only a hang comes near it.
constexpr std::chrono::seconds kMatchLimit{600};

struct MatchRun {
  std::string directory, command;
  test_support::ChildOutcome outcome;
};

MatchRun PlayMatch(const std::string& prefix) {
  MatchRun run;
  char pattern[] = "/tmp/morvik_xboard_XXXXXX";
  run.directory = mkdtemp(pattern);
  // HOME in the run directory keeps xboard's saved settings out of the user's own.
  run.command = "cd " + run.directory + " && HOME=" + run.directory + " " + prefix + kXboard + " -fcp " + MORVIK_BINARY +
                " -fd " + run.directory + " -scp " + OpponentCommand() + " -mg 2 -tc 0:30 -sgf " + run.directory +
                "/games.pgn -xexit -saveSettingsOnExit false -debug -nameOfDebugFile " + run.directory +
                "/xboard.debug > " + run.directory + "/xboard.out 2>&1";
  run.outcome = test_support::RunCommand(run.command, kMatchLimit);
  return run;
}

// The lines in which xboard says that one of its programs failed: it names them "first"
// (Morvik) and "second" (fairymax).
std::string FailureLines(const MatchRun& run, const std::string& program) {
  std::stringstream said(ReadWhole(run.directory + "/xboard.out") + ReadWhole(run.directory + "/xboard.debug"));
  std::string lines;
  for (std::string line; std::getline(said, line);)
    if (line.find(program + " chess program") != std::string::npos) lines += line + "\n";
  return lines;
}

TEST(Interface, XboardPlaysAShortMatchAgainstFairymax) {
  const std::string prefix = DisplayPrefix();
  if (prefix == "none") GTEST_SKIP() << "no X display server: neither xvfb-run, Xvfb nor DISPLAY is available";
  ASSERT_TRUE(Executable(kXboard)) << kXboard << " is missing: run .ci/install-deps (Debian package xboard)";
  ASSERT_TRUE(Executable(kFairymax)) << kFairymax << " is missing: run .ci/install-deps (Debian package fairymax)";

  MatchRun run = PlayMatch(prefix);
  // A death of the opponent says nothing of Morvik: the match is played once more.
  const std::string opponent_failed = FailureLines(run, "second");
  if (!opponent_failed.empty() && FailureLines(run, "first").empty()) {
    std::printf("note: fairymax failed during the match; it is played again. xboard said:\n%s",
                opponent_failed.substr(0, 2000).c_str());
    std::error_code ignored;
    std::filesystem::remove_all(run.directory, ignored);
    run = PlayMatch(prefix);
  }
  const std::string& directory = run.directory;
  const std::string pgn = directory + "/games.pgn";
  const std::string debug = directory + "/xboard.debug";
  EXPECT_FALSE(run.outcome.timed_out) << "xboard did not end within " << kMatchLimit.count() << " s";
  EXPECT_EQ(run.outcome.ExitCode(), 0) << run.command << "\n" << ReadWhole(directory + "/xboard.out").substr(0, 4000);

  const std::vector<PgnGame> games = ReadPgnGames(ReadWhole(pgn));
  ASSERT_EQ(games.size(), 2u) << ReadWhole(pgn);
  for (const PgnGame& game : games) {
    SCOPED_TRACE(game.white + " - " + game.black);
    EXPECT_TRUE(game.result == "1-0" || game.result == "0-1" || game.result == "1/2-1/2") << game.result;
    std::string comments;
    const std::vector<std::string> tokens = MoveTokens(game.movetext, &comments);
    EXPECT_GT(tokens.size(), 2u) << game.movetext;
    EXPECT_EQ(FirstIllegalMove(tokens), "") << game.movetext;
    EXPECT_EQ(comments.find("Forfeit"), std::string::npos) << comments;
    const bool morvik_white = game.white.rfind("Morvik", 0) == 0;
    const bool morvik_black = game.black.rfind("Morvik", 0) == 0;
    EXPECT_TRUE(morvik_white != morvik_black);
    const char* morvik_flag = morvik_white ? "White's flag fell" : "Black's flag fell";
    const char* opponent_wins = morvik_white ? "Black wins on time" : "White wins on time";
    EXPECT_EQ(comments.find(morvik_flag), std::string::npos) << comments;
    EXPECT_EQ(comments.find(opponent_wins), std::string::npos) << comments;
  }

  // Morvik is xboard's first program: its lines are logged as "<first : ...".
  const std::string log = ReadWhole(debug);
  ASSERT_FALSE(log.empty());
  std::stringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("<first : ");
    if (at == std::string::npos) continue;
    const std::string said = line.substr(at + 9);
    EXPECT_NE(said.rfind("Illegal move", 0), 0u) << line;
    EXPECT_NE(said.rfind("Error", 0), 0u) << line;
  }
  EXPECT_EQ(log.find("Forfeit"), std::string::npos);
  EXPECT_NE(log.find("<first : move "), std::string::npos);

  // xboard tells Morvik that its opponent is a program, and its name; Morvik takes both.
  EXPECT_NE(log.find(">first : computer\n"), std::string::npos);
  EXPECT_NE(log.find(">first : name Fairy-Max 5.0b\n"), std::string::npos);
  std::string morvik_logs;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().filename().string().rfind("log.", 0) == 0) morvik_logs += ReadWhole(entry.path().string());
  EXPECT_NE(morvik_logs.find("playing a computer!"), std::string::npos);
  EXPECT_NE(morvik_logs.find("Morvik 22.8 QX vs Fairy-Max 5.0b"), std::string::npos);
  EXPECT_EQ(morvik_logs.find("ERROR"), std::string::npos) << morvik_logs.substr(morvik_logs.find("ERROR"), 200);

  std::error_code ignored;
  if (!HasFailure()) std::filesystem::remove_all(directory, ignored);
}

}  // namespace
