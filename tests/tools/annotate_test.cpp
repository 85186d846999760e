// The annotate commands, checked by the outside readers of their three forms: pgn-extract
// replays the annotated PGN, xmllint and Python's html.parser read the HTML (its boards against
// pgn-extract's positions), pdflatex typesets the LaTeX. Also the margin as the output shows
// it, the evaluation symbols, how games are told apart, and the command's answers.
#include "tools/annotate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/game_setup.h"
#include "driver/game_record.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "search/time.h"
#include "support/captured_stdout.h"
#include "support/command_output.h"
#include "support/engine_fixture.h"
#include "support/epd_oracles.h"
#include "support/pgn_games.h"
#include "support/text_files.h"
#include "tools/html_writer.h"
#include "tools/latex_writer.h"
#include "tools/score_symbol.h"
#include "search/iterate.h"

namespace {

using test_support::CountOf;
using test_support::Quoted;
using test_support::ReadText;

const std::filesystem::path kFixtures = std::filesystem::path(__FILE__).parent_path() / "fixtures";
const std::string kUsage = "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n";
// Both colours, every move, two lines each whatever their scores.
const std::string kEveryMove = " wb 1-999 -99 5 -2";
const std::string kStandardStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w";

// The fixture's mainlines as pgn-extract writes them; the fourth game ends before its illegal
// 2...Ke3, the file without tags keeps its first move.
const std::vector<std::string> kFixtureMainlines = {
    "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0",
    "1... Kf8 2. Re2 Ra1+ 3. Re1 Rxe1# 0-1",
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1/2-1/2",
    "1. d4 d5 2. c4 *",
};
const std::vector<std::string> kNoTagsMainlines = {"1. e4 e5 *"};

// Runs in a directory of its own holding copies of the fixtures, at "sd 3" on one thread so
// that every search is repeatable.
class AnnotateTest : public testing::Test {
 protected:
  void SetUp() override {
    test_support::PrepareEngineForTest();
    verbosity_mask = kInitialVerbosityMask;
    game = GameState{};
    game_tags = GameTags{};
    LoadStartPosition(RootBlock());
    time_control.fixed_move_time = 0;
    time_control.own_clock = time_control.opponent_clock = 100000000;
    search_limits.depth_limit = 3;
    char pattern[] = "/tmp/morvik_annotate_XXXXXX";
    directory_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    for (const char* name : {"annotate.pgn", "no_tags.pgn", "pgn_forms.pgn"})
      std::filesystem::copy_file(kFixtures / name, name);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
    search_limits.depth_limit = 0;
    search_modes.searching_own_move = 0;
    search_modes.ponder_enabled = 1;
  }
  // What the command line prints; its result goes to *result when asked for.
  std::string Run(const std::string& line, CommandResult* result = nullptr) {
    std::snprintf(input.command_line, sizeof input.command_line, "%s", line.c_str());
    CommandResult answer = CommandDone;
    const std::string printed = test_support::OutputOf([&] { answer = ExecuteCommand(RootBlock()); });
    if (result) *result = answer;
    return printed;
  }
  std::string Path(const std::string& name) const { return directory_ + "/" + name; }

  std::string directory_;
  std::filesystem::path previous_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> NonEmptyLines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(text))
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Each game's mainline as pgn-extract reads the file: moves and result, no comments,
// variations or glyphs.
std::vector<std::string> Mainlines(const std::string& program, const std::string& path) {
  return NonEmptyLines(
      test_support::CommandText(program + " -Wsan -C -N -V --notags -w 100000 -s " + Quoted(path) + " 2>/dev/null"));
}

// What pgn-extract finds wrong in the file; "" when it replays every game and variation.
std::string PgnExtractErrors(const std::string& program, const std::string& path) {
  return test_support::CommandText(program + " -r -s " + Quoted(path) + " 2>&1");
}

// The tag lines every game's header must hold, in the header's order: the fixture's own
// lines, and for a tag the game lacks the value no tag gives.
std::vector<std::vector<std::string>> ExpectedTagLines(const std::string& path) {
  static const char* const kNames[] = {"Event", "Site",     "Date",   "Round", "White", "WhiteElo",
                                       "Black", "BlackElo", "Result", "SetUp", "FEN"};
  std::vector<std::map<std::string, std::string>> games;
  bool in_tags = false;
  for (const std::string& line : test_support::ReadLines(path)) {
    if (line.empty()) continue;
    const bool tag = line[0] == '[';
    if (tag && !in_tags) games.emplace_back();
    in_tags = tag;
    if (tag) games.back()[line.substr(1, line.find(' ') - 1)] = line;
  }
  std::vector<std::vector<std::string>> expected;
  for (const auto& tags : games) {
    expected.emplace_back();
    for (const std::string name : kNames) {
      const auto found = tags.find(name);
      if (found != tags.end()) expected.back().push_back(found->second);
      else if (name.find("Elo") != std::string::npos) expected.back().push_back("[" + name + " \"\"]");
      else if (name == "Result") expected.back().push_back("[Result \"*\"]");
      else if (name != "SetUp" && name != "FEN") expected.back().push_back("[" + name + " \"?\"]");
    }
  }
  return expected;
}

// The tag lines of each game of written text, the annotator's left out; a game begins at its
// Event tag.
std::vector<std::vector<std::string>> WrittenTagLines(const std::string& text) {
  std::vector<std::vector<std::string>> games;
  for (const std::string& line : Lines(text)) {
    if (line.rfind("[Event ", 0) == 0) games.emplace_back();
    if (line.rfind("[", 0) == 0 && line.rfind("[Annotator ", 0) != 0 && !games.empty()) games.back().push_back(line);
  }
  return games;
}

// A PGN tag line with the \\ and \" escapes of its value undone: the value as read.
std::string TagLineAsRead(const std::string& line) {
  std::string read;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"')) ++i;
    read += line[i];
  }
  return read;
}

// The fixture's bytes beyond ASCII are Latin-1; the HTML reader gives them as UTF-8.
std::string Latin1AsUtf8(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct WrittenLine {
  int depth;
  int score;  // centipawns for the side that moves first in the line
  bool suggested;
};

// A written score as centipawns from White's point of view; mates as ±(30000 - moves).
int ScoreValue(const std::string& text) {
  const bool negative = text[0] == '-';
  const std::string rest = text.substr(text[0] == '-' || text[0] == '+' ? 1 : 0);
  int value;
  if (rest == "Mate") value = 30000;
  else if (rest.rfind("Mat", 0) == 0) value = 30000 - std::stoi(rest.substr(3));
  else value = static_cast<int>(std::lround(std::stod(rest) * 100));
  return negative ? -value : value;
}

// The lines written behind each move of annotated PGN, one list per move that has any.
std::vector<std::vector<WrittenLine>> WrittenLines(const std::string& text) {
  static const std::regex kMove("^ *[0-9]+\\. +(\\.\\.\\. +)?[^ ({]+$|^ +[^ ({]+$");
  static const std::regex kLine("^ +\\(\\{(suggested )?([0-9]+):([^}]+)\\} +([0-9]+\\. (\\.\\.\\. )?)?");
  std::vector<std::vector<WrittenLine>> moves;
  bool open = false;
  for (const std::string& line : Lines(text)) {
    std::smatch match;
    if (std::regex_match(line, kMove)) {
      open = false;
    } else if (std::regex_search(line, match, kLine)) {
      if (!open) moves.emplace_back();
      open = true;
      const bool black_first = match[5].matched;
      const int white_score = ScoreValue(match[3]);
      moves.back().push_back({std::stoi(match[2]), black_first ? -white_score : white_score, match[1].matched});
    }
  }
  return moves;
}

// Placement and side of each position before a move of each game, as pgn-extract gives them:
// the start (the FEN tag's, else the standard one), then each position --fencomments writes
// but the last.
std::vector<std::string> PositionsBeforeMoves(const std::string& program, const std::string& path) {
  static const std::regex kFen("\\{ ([^ ]+) ([wb]) ");
  const std::string text =
      test_support::CommandText(program + " --fencomments -C -N -V -w 100000 -s " + Quoted(path) + " 2>&1");
  std::vector<std::string> positions;
  std::string start = kStandardStart;
  for (const std::string& line : NonEmptyLines(text)) {
    if (line.rfind("[FEN \"", 0) == 0) {
      std::istringstream fields(line.substr(6));
      std::string placement, side;
      fields >> placement >> side;
      start = placement + " " + side;
      continue;
    }
    if (line[0] == '[') continue;
    positions.push_back(start);
    for (std::sregex_iterator at(line.begin(), line.end(), kFen), end; at != end; ++at)
      positions.push_back((*at)[1].str() + " " + (*at)[2].str());
    positions.pop_back();  // the position after the last move
    start = kStandardStart;
  }
  return positions;
}

// A board line of the HTML reader (64 ALT texts, then ";" and the heading) as placement and side.
std::string BoardPosition(const std::string& line) {
  const size_t heading = line.rfind(';');
  std::vector<std::string> cells;
  std::stringstream list(line.substr(0, heading));
  for (std::string cell; std::getline(list, cell, ',');) cells.push_back(cell);
  if (cells.size() != 64) return "bad board: " + line;
  std::string placement;
  for (int rank = 0; rank < 8; ++rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const std::string& cell = cells[8 * rank + file];
      if (cell == " ") {
        ++empty;
        continue;
      }
      if (empty) placement += std::to_string(empty);
      empty = 0;
      placement += cell[0] == '*' ? static_cast<char>(std::tolower(cell[1])) : cell[0];
    }
    if (empty) placement += std::to_string(empty);
    if (rank < 7) placement += '/';
  }
  const std::string side = line.substr(heading + 1);
  return placement + (side == "White to move." ? " w" : side == "Black to move." ? " b" : " ?");
}

// ---- the three forms against their outside readers ----

TEST_F(AnnotateTest, PgnOutputReplaysInPgnExtractWithTheGamesAndTagsAsRead) {
  const std::string program = test_support::PgnExtract();
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  Run("annotate annotate.pgn" + kEveryMove);
  Run("annotate no_tags.pgn" + kEveryMove);
  ASSERT_TRUE(test_support::Exists("annotate.pgn.can"));
  EXPECT_EQ(PgnExtractErrors(program, "annotate.pgn.can"), "");
  EXPECT_EQ(PgnExtractErrors(program, "no_tags.pgn.can"), "");

  // The mainlines: the fixture's as pgn-extract reads them too, where it can.
  const std::vector<std::string> fixture = Mainlines(program, "annotate.pgn");
  ASSERT_EQ(fixture.size(), 3u);  // pgn-extract drops the game with the illegal move
  EXPECT_EQ(fixture, std::vector<std::string>(kFixtureMainlines.begin(), kFixtureMainlines.begin() + 3));
  EXPECT_EQ(Mainlines(program, "annotate.pgn.can"), kFixtureMainlines);
  EXPECT_EQ(Mainlines(program, "no_tags.pgn.can"), kNoTagsMainlines);

  const std::string can = ReadText("annotate.pgn.can");
  EXPECT_EQ(WrittenTagLines(can), ExpectedTagLines("annotate.pgn"));
  const std::vector<std::vector<std::string>> no_tags = {
      {"[Event \"?\"]", "[Site \"?\"]", "[Date \"?\"]", "[Round \"?\"]", "[White \"?\"]", "[WhiteElo \"\"]",
       "[Black \"?\"]", "[BlackElo \"\"]", "[Result \"*\"]"}};
  EXPECT_EQ(WrittenTagLines(ReadText("no_tags.pgn.can")), no_tags);

  // Every move (7 + 5 + 10 + 3 of them) carries its lines: two searched ones at least, but for
  // the only move against a check, 3.Re1 of the second game.
  const size_t kForcedMove = 7 + 3;
  const std::vector<std::vector<WrittenLine>> moves = WrittenLines(can);
  ASSERT_EQ(moves.size(), 25u);
  for (size_t i = 0; i < moves.size(); ++i) {
    int searched = 0;
    for (const WrittenLine& line : moves[i]) searched += !line.suggested;
    EXPECT_EQ(searched >= 2, i != kForcedMove) << "move " << i + 1;
  }
  // 3.Bb5 is followed by the line of the variation's 3.Nc3.
  EXPECT_TRUE(std::regex_search(can, std::regex("3\\. +Bb5\n( +\\(\\{[0-9]+:[^\n]*\n)* +\\(\\{suggested [0-9]+:[^}]+\\} Nc3 ")))
      << can;
  EXPECT_EQ(CountOf(can, "{suggested "), 1);
}

TEST_F(AnnotateTest, HtmlOutputIsValidAndItsBoardsArePgnExtractsPositions) {
  const std::string program = test_support::PgnExtract();
  const std::string xmllint = test_support::FindProgram("xmllint");
  const std::string python = test_support::FindProgram("python3");
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  if (xmllint.empty() || python.empty()) GTEST_SKIP() << "xmllint or python3 is not installed";
  Run("annotateh annotate.pgn" + kEveryMove);
  Run("annotate annotate.pgn" + kEveryMove);
  ASSERT_TRUE(test_support::Exists("annotate.pgn.html"));
  EXPECT_EQ(test_support::CommandText(xmllint + " --html --noout annotate.pgn.html 2>&1"), "");

  const std::string script = (std::filesystem::path(test_support::OracleScripts()) / "html_text.py").string();
  ASSERT_EQ(test_support::RunShell(python + " " + Quoted(script) + " annotate.pgn.html text.txt boards.txt"), 0);
  const std::vector<std::string> text_lines = Lines(ReadText("text.txt"));
  const std::set<std::string> text(text_lines.begin(), text_lines.end());
  // The tag values show as read, without PGN's escapes.
  for (const auto& tags : ExpectedTagLines("annotate.pgn"))
    for (const std::string& line : tags) EXPECT_TRUE(text.count(Latin1AsUtf8(TagLineAsRead(line)))) << line;
  EXPECT_TRUE(text.count("[White \"Smith, J. \"Quick\"\"]"));
  EXPECT_TRUE(text.count("[Event \"Blitz & <Rapid> \\ 100% _#1 {x} ~y^ |z|\"]"));

  const std::string html = ReadText("annotate.pgn.html");
  for (const char* once : {"<!DOCTYPE", "<HTML>", "<HEAD>", "</HEAD>", "<BODY ", "</BODY>", "</HTML>"})
    EXPECT_EQ(CountOf(html, once), 1) << once;

  std::vector<std::string> boards;
  for (const std::string& line : NonEmptyLines(ReadText("boards.txt"))) boards.push_back(BoardPosition(line));
  EXPECT_EQ(boards, PositionsBeforeMoves(program, "annotate.pgn.can"));
}

// pdflatex when it and the packages the output needs are installed, else "" and *missing says
// what is not.
std::string Pdflatex(std::string* missing) {
  const std::string pdflatex = test_support::FindProgram("pdflatex");
  const std::string kpsewhich = test_support::FindProgram("kpsewhich");
  if (pdflatex.empty() || kpsewhich.empty()) {
    *missing = "pdflatex is not installed (.ci/install-deps installs it)";
    return "";
  }
  // The files the typeset document opens, as .ci/install-deps checks them.
  for (const char* file : {"chess.sty", "chess20.tfm", "a4wide.sty", "a4.sty", "times.sty", "t1ptm.fd", "ptmr8t.tfm",
                           "ptmr8t.vf", "utmr8a.pfb"}) {
    if (test_support::CommandText(kpsewhich + " " + file).empty()) {
      *missing = std::string(file) + " is not installed (.ci/install-deps installs texlive-games, "
                                     "texlive-latex-extra and texlive-fonts-recommended)";
      return "";
    }
  }
  return pdflatex;
}

// pdflatex's exit status for the file; what it printed is in latex.out. The package's version
// 1.2 needs today's babel and its \resetat kept out of its way; the fixture folder holds a
// stand-in for bdfchess.sty, which no package has.
int Typeset(const std::string& pdflatex, const std::string& tex_name) {
  const std::string command =
      "TEXINPUTS=" + Quoted(kFixtures.string() + ":") + " " + pdflatex +
      " -halt-on-error -interaction=nonstopmode "
      "'\\makeatletter\\let\\babel@core@loaded\\relax\\let\\resetat\\relax\\makeatother\\input{" +
      tex_name + "}' >latex.out 2>&1 </dev/null";
  return test_support::RunShell(command);
}

TEST_F(AnnotateTest, LatexOutputTypesetsWithTheChessPackage) {
  std::string missing;
  const std::string pdflatex = Pdflatex(&missing);
  if (pdflatex.empty()) GTEST_SKIP() << missing;
  Run("annotatet annotate.pgn" + kEveryMove);
  ASSERT_TRUE(test_support::Exists("annotate.pgn.tex"));
  const std::string tex = ReadText("annotate.pgn.tex");
  EXPECT_EQ(CountOf(tex, "\\begin{document}"), 1);
  EXPECT_EQ(CountOf(tex, "\\end{document}"), 1);
  EXPECT_EQ(CountOf(tex, "\\begin{mainline}"), 4);
  EXPECT_NE(tex.find("Qxf7\\#"), std::string::npos);

  EXPECT_EQ(Typeset(pdflatex, "annotate.pgn.tex"), 0) << ReadText("latex.out");
  ASSERT_TRUE(test_support::Exists("annotate.pgn.pdf"));

  // The printed text: each score comment as "{depth:score}" (the chess package makes ':' and
  // '-' active in its move mode), the tag values as read.
  const std::string pdftotext = test_support::FindProgram("pdftotext");
  if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed (.ci/install-deps installs poppler-utils)";
  ASSERT_EQ(test_support::RunShell(pdftotext + " -enc UTF-8 annotate.pgn.pdf annotate.txt"), 0);
  const std::string printed = ReadText("annotate.txt");
  static const std::regex kComment("\\{(suggested\\s+)?[0-9]+:([+-][0-9]+\\.[0-9][0-9]|[+-]?Mat(e|[0-9]+))\\}");
  const auto comments = std::distance(std::sregex_iterator(printed.begin(), printed.end(), kComment), std::sregex_iterator());
  EXPECT_GE(CountOf(tex, "\\begin{variation}"), 25);
  EXPECT_EQ(comments, CountOf(tex, "\\begin{variation}") + CountOf(tex, "suggested ")) << printed;
  EXPECT_TRUE(std::regex_search(printed, std::regex("\\{[0-9]+:-[0-9]"))) << printed;  // a score for the other side
  EXPECT_EQ(CountOf(printed, ". . .,"), 0) << printed;
  EXPECT_NE(printed.find("Blitz & <Rapid> \\ 100% _#1 {x} ~y^ |z|"), std::string::npos) << printed;
}

TEST_F(AnnotateTest, ThePlayersNameAndTheFileNameReadAsThemselves) {
  const std::string games = "[White \"Sm&th_#{1}<x>\"]\n[Black \"B\"]\n\n1. e4 e5 *\n";
  const std::string player = " Sm&th_#{1}<x> 1 0.5 5";
  test_support::WriteText("a&b<c>.pgn", games);
  Run("annotateh a&b<c>.pgn" + player);
  const std::string html = ReadText("a&b<c>.pgn.html");
  EXPECT_NE(html.find("<TITLE>a&amp;b&lt;c&gt;.pgn.html</TITLE>"), std::string::npos) << html;
  EXPECT_NE(html.find("{annotating for player Sm&amp;th_#{1}&lt;x&gt;}<br>\n"), std::string::npos) << html;
  const std::string xmllint = test_support::FindProgram("xmllint");
  if (!xmllint.empty()) {
    EXPECT_EQ(test_support::CommandText(xmllint + " --html --noout " + Quoted("a&b<c>.pgn.html") + " 2>&1"), "");
  }

  test_support::WriteText("p.pgn", games);
  Run("annotatet p.pgn" + player);
  const std::string tex = ReadText("p.pgn.tex");
  EXPECT_NE(tex.find("annotating for player Sm\\&th\\_\\#\\{1\\}<x>\\\\\n"), std::string::npos) << tex;
  std::string missing;
  const std::string pdflatex = Pdflatex(&missing);
  if (pdflatex.empty()) GTEST_SKIP() << missing;
  EXPECT_EQ(Typeset(pdflatex, "p.pgn.tex"), 0) << ReadText("latex.out");
}

// ---- what is written ----

TEST_F(AnnotateTest, OneLineWithAMarginIsWrittenOnlyWhereTheBestBeatsThePlayedMoveByMore) {
  Run("annotate annotate.pgn wb 1-999 0.5 5");
  const std::vector<std::vector<WrittenLine>> moves = WrittenLines(ReadText("annotate.pgn.can"));
  int written = 0;
  for (const std::vector<WrittenLine>& lines : moves) {
    if (lines[0].suggested) continue;
    ++written;
    ASSERT_GE(lines.size(), 2u);
    // The played line, then the best one, which beats it by more than 50 for the mover.
    EXPECT_GT(lines[1].score - lines[0].score, 50);
    EXPECT_FALSE(lines[1].suggested);
  }
  EXPECT_GE(written, 1);  // 3...Nf6?? at least
}

TEST_F(AnnotateTest, LaterLinesGoNoDeeperThanTheFirst) {
  // Searches on time: the first line reaches what depth it can, the later ones stop there.
  search_limits.depth_limit = 0;
  test_support::WriteText("mate.pgn", "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n");
  Run("annotate mate.pgn b 3-3 0 0.05 3");
  const std::vector<std::vector<WrittenLine>> moves = WrittenLines(ReadText("mate.pgn.can"));
  ASSERT_EQ(moves.size(), 1u);
  const std::vector<WrittenLine>& lines = moves[0];
  // 3...Nf6 is none of the three best: its own line, then the three.
  ASSERT_EQ(lines.size(), 4u);
  for (const WrittenLine& line : lines) EXPECT_LE(line.depth, lines[1].depth);
  EXPECT_LT(lines[0].score, lines[1].score);
}

TEST_F(AnnotateTest, TheMarginIsCountedInThePersonalitysPawns) {
  const int32_t kept = pawn_value;
  const struct {
    int32_t pawn;
    const char* margin;
    const char* note;
  } cases[] = {
      {100, "0.5", "{using a scoring margin of +0.50 pawns.}"},
      {200, "0.5", "{using a scoring margin of +1.00 pawns.}"},
      {90, "0.255", "{using a scoring margin of +0.23 pawns.}"},  // 22.95 centipawns, rounded
      {100, "-1.5", "{using a scoring margin of -1.50 pawns.}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pawn) + " " + c.margin);
    pawn_value = c.pawn;
    Run(std::string("annotate no_tags.pgn w 9 ") + c.margin + " 5");
    EXPECT_EQ(CountOf(ReadText("no_tags.pgn.can"), c.note), 1) << ReadText("no_tags.pgn.can");
  }
  pawn_value = kept;
}

TEST(ScoreToSymbol, EachRangeInEachForm) {
  const struct {
    int score;
    Color side;
    const char* text;
    const char* nag;
    const char* latex;
  } cases[] = {
      {151, white, "+-", "$18", "\\wdecisive"},   {150, white, "+/-", "$16", "\\wupperhand"},
      {31, white, "+=", "$14", "\\wbetter"},      {30, white, "=", "$10", "\\equal"},
      {-30, white, "=", "$10", "\\equal"},        {-31, white, "=+", "$15", "\\bbetter"},
      {-150, white, "-/+", "$17", "\\bupperhand"}, {-151, white, "-+", "$19", "\\bdecisive"},
      {200, black, "-+", "$19", "\\bdecisive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.score) + (c.side == white ? " for White" : " for Black"));
    EXPECT_STREQ(ScoreToSymbol(c.score, c.side, true, false), c.text);
    EXPECT_STREQ(ScoreToSymbol(c.score, c.side, false, false), c.nag);
    EXPECT_STREQ(ScoreToSymbol(c.score, c.side, false, true), c.latex);
    EXPECT_STREQ(ScoreToSymbol(c.score, c.side, true, true), c.latex);
  }
}

// What write puts on a stream.
template <typename Write>
std::string StreamText(Write write) {
  FILE* stream = tmpfile();
  write(stream);
  std::rewind(stream);
  std::string written;
  for (int c; (c = std::fgetc(stream)) != EOF;) written += static_cast<char>(c);
  std::fclose(stream);
  return written;
}

// What the writer makes of text in a form.
std::string Written(void (*write)(FILE*, AnnotationFormat, const char*), AnnotationFormat format,
                    const std::string& text) {
  return StreamText([&](FILE* stream) { write(stream, format, text.c_str()); });
}

TEST(AnnotationOutput, TextAndTagValuesInEachForm) {
  // Only annotated PGN gets the escapes of a tag value; HTML and LaTeX show it as read.
  const struct {
    const char* name;
    std::string text;
    std::string pgn_tag, html, latex;
  } cases[] = {
      {"plain", "Kasparov", "Kasparov", "Kasparov", "Kasparov"},
      {"specials", "a&b<c>\\d\"e", "a&b<c>\\\\d\\\"e", "a&amp;b&lt;c&gt;\\d&quot;e",
       "a\\&b<c>\\textbackslash{}d\"e"},
      {"a quote", "O\"Brien", "O\\\"Brien", "O&quot;Brien", "O\"Brien"},
      {"the rest of LaTeX's", "{$#_%~^|}", "{$#_%~^|}", "{$#_%~^|}",
       "\\{\\$\\#\\_\\%\\textasciitilde{}\\textasciicircum{}\\textbar{}\\}"},
      {"a Latin-1 byte", "Caf\xe9", "Caf\xe9", "Caf&#233;", "Caf\xc3\xa9"},
      {"UTF-8 stays", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "Caf&#233; &#8364; &#128512;", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"broken UTF-8 is Latin-1", "\xc0\x80 \xe2\x82 \x80 \xed\xa0\x80", "\xc0\x80 \xe2\x82 \x80 \xed\xa0\x80",
       "&#192;&#128; &#226;&#130; &#128; &#237;&#160;&#128;",
       "\xc3\x80\xc2\x80 \xc3\xa2\xc2\x82 \xc2\x80 \xc3\xad\xc2\xa0\xc2\x80"},
      {"a sequence cut by a quote", "\xc3\"", "\xc3\\\"", "&#195;&quot;", "\xc3\x83\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Written(WriteOutputText, AnnotatePgn, c.text), c.text);
    EXPECT_EQ(Written(WriteTagValue, AnnotatePgn, c.text), c.pgn_tag);
    EXPECT_EQ(Written(WriteOutputText, AnnotateHtml, c.text), c.html);
    EXPECT_EQ(Written(WriteTagValue, AnnotateHtml, c.text), c.html);
    EXPECT_EQ(Written(WriteOutputText, AnnotateLatex, c.text), c.latex);
    EXPECT_EQ(Written(WriteTagValue, AnnotateLatex, c.text), c.latex);
  }
}

// What a board writer makes of the position FEN gives.
std::string BoardText(void (*write)(const SearchBlock*, Color, FILE*), const std::string& fen) {
  const Color side = test_support::SetPosition(fen);
  return StreamText([&](FILE* stream) { write(RootBlock(), side, stream); });
}

TEST(AnnotationBoards, LatexDiagramMarksDarkEmptySquaresAndTheSideToMove) {
  test_support::PrepareEngineForTest();
  const std::string start = BoardText(WriteLatexDiagram, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(start,
            "\\begin{diagram}\n\\board\n"
            "   {rnbqkbnr}\n   {pppppppp}\n   { * * * *}\n   {* * * * }\n"
            "   { * * * *}\n   {* * * * }\n   {PPPPPPPP}\n   {RNBQKBNR}\n"
            "\\end{diagram}\n\\begin{center} \\begin{nochess}\n  {\\small White to move.\n}\n"
            " \\end{nochess}\\end{center} \n\n\n");
  const std::string ending = BoardText(WriteLatexDiagram, "7k/8/8/8/8/8/8/K7 b - - 0 1");
  EXPECT_NE(ending.find("   { * * * k}\n"), std::string::npos) << ending;  // h8 is dark, but taken
  EXPECT_NE(ending.find("   {K * * * }\n"), std::string::npos) << ending;
  EXPECT_NE(ending.find("{\\small Black to move.\n}"), std::string::npos) << ending;
}

TEST(AnnotationBoards, HtmlCellsShowSquareColourManAndAltText) {
  test_support::PrepareEngineForTest();
  const std::string html = BoardText(WriteHtmlBoard, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R b KQkq - 0 1");
  static const std::regex kCell("<TD><IMG ALT=\"([^\"]*)\" SRC=\"([^\"]*)\"></TD>\n");
  std::vector<std::pair<std::string, std::string>> cells;  // a8 to h8, ..., a1 to h1
  for (std::sregex_iterator at(html.begin(), html.end(), kCell), end; at != end; ++at)
    cells.emplace_back((*at)[1], (*at)[2]);
  ASSERT_EQ(cells.size(), 64u);
  const struct {
    const char* square;
    const char* alt;
    const char* image;
  } cases[] = {
      {"a8", "*R", "bitmaps/wbr.gif"}, {"d8", "*Q", "bitmaps/bbq.gif"}, {"a7", "*P", "bitmaps/bbp.gif"},
      {"b7", "*P", "bitmaps/wbp.gif"}, {"a6", " ", "bitmaps/wsq.gif"},  {"b6", " ", "bitmaps/bsq.gif"},
      {"a1", "R", "bitmaps/bwr.gif"},  {"e1", "K", "bitmaps/bwk.gif"},  {"f1", " ", "bitmaps/wsq.gif"},
      {"b1", "N", "bitmaps/wwn.gif"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.square);
    const int file = c.square[0] - 'a', rank = c.square[1] - '1';
    EXPECT_EQ(cells[8 * (7 - rank) + file].first, c.alt);
    EXPECT_EQ(cells[8 * (7 - rank) + file].second, c.image);
  }
  EXPECT_NE(html.find("</TABLE>\n<H2>Black to move.</H2>\n<BR>\n"), std::string::npos) << html;
}

// ---- games told apart ----

TEST_F(AnnotateTest, GamesEndAtResultsTagsFenTagsAndIllegalMoves) {
  const std::string program = test_support::PgnExtract();
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> mainlines;
    std::string printed;  // a message the run prints, or ""
  } cases[] = {
      {"an illegal move passes over the rest of its game up to the result mark",
       "1. e4 Ke3 2. Nf3 Nf6 1-0\n1. d4 *\n",
       {"1. e4 *", "1. d4 *"},
       "ERROR.  illegal move \"Ke3\" in line 1, the rest of the game is skipped\n"},
      {"or up to the next tag line",
       "[White \"A\"]\n\n1. e4 e5\n2. Kxe8 Nf3 *\n\n[White \"B\"]\n\n1. d4 d5 0-1\n",
       {"1. e4 e5 *", "1. d4 d5 *"},
       "ERROR.  illegal move \"Kxe8\" in line 4, the rest of the game is skipped\n"},
      {"a result mark ends a game without tags, the next keeps its first move",
       "1. e4 e5 1/2-1/2\n1. c4 *\n", {"1. e4 e5 *", "1. c4 *"}, ""},
      {"a FEN tag right behind the moves begins the next game",
       "1. e4 e5\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n1. Kd2 Kd7 *\n", {"1. e4 e5 *", "1. Kd2 Kd7 *"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::WriteText("games.pgn", c.text);
    const std::string printed = Run("annotate games.pgn wb 1-999 0.5 5");
    EXPECT_EQ(PgnExtractErrors(program, "games.pgn.can"), "");
    EXPECT_EQ(Mainlines(program, "games.pgn.can"), c.mainlines);
    if (!c.printed.empty()) {
      EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
    }
    EXPECT_EQ(CountOf(printed, "illegal move"), c.printed.empty() ? 0 : 1);
  }
  // The game set up by the FEN tag says so; the one before it does not.
  const std::vector<std::vector<std::string>> tags = WrittenTagLines(ReadText("games.pgn.can"));
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].size(), 9u);
  EXPECT_EQ(tags[1].back(), "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]");
}

TEST_F(AnnotateTest, TheGameInProgressKeepsItsTagsAndResult) {
  std::snprintf(game_tags.event, kTagRoom, "Mine");
  std::snprintf(game_tags.white, kTagRoom, "Me");
  const GameTags kept = game_tags;
  for (const char* word : {"annotate", "annotateh", "annotatet"}) {
    SCOPED_TRACE(word);
    Run(std::string(word) + " annotate.pgn w 999 0.5 1");
    EXPECT_EQ(std::memcmp(&game_tags, &kept, sizeof kept), 0) << game_tags.event << " " << game_tags.white;
    EXPECT_STREQ(game.game_result, "*");
  }
  // Each game's own tags are still in its header.
  EXPECT_EQ(WrittenTagLines(ReadText("annotate.pgn.can")), ExpectedTagLines("annotate.pgn"));
}

TEST_F(AnnotateTest, MovetextFormsAreReplayedAsPgnExtractAndChessJsReadThem) {
  const std::string program = test_support::PgnExtract();
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  const std::string printed = Run("annotate pgn_forms.pgn w 999 0.5 1");
  EXPECT_EQ(CountOf(printed, "illegal move"), 0) << printed;
  const std::vector<std::string> replayed = test_support::PgnExtractGameMoves(program, "pgn_forms.pgn.can");
  const std::vector<std::string> fixture = test_support::PgnExtractGameMoves(program, "pgn_forms.pgn");
  const std::string node = test_support::ChessJsNode();
  const std::vector<std::string> chess_js =
      node.empty() ? std::vector<std::string>(fixture.size(), test_support::kRefusedGame)
                   : test_support::ChessJsGameMoves(node, "pgn_forms.pgn");
  ASSERT_EQ(replayed.size(), 7u);
  ASSERT_EQ(fixture.size(), replayed.size());
  ASSERT_EQ(chess_js.size(), replayed.size());
  for (size_t g = 0; g < replayed.size(); ++g) {
    // pgn-extract refuses ";" comments; chess.js reads them.
    const std::string& truth = fixture[g] != test_support::kRefusedGame ? fixture[g] : chess_js[g];
    if (truth != test_support::kRefusedGame) {
      EXPECT_EQ(replayed[g], truth) << "game " << g + 1;
    }
  }
}

// ---- the command's answers ----

TEST_F(AnnotateTest, UsageBusyAndFilesThatCannotBeOpened) {
  for (const char* word : {"annotate", "annotateh", "annotatet"}) {
    SCOPED_TRACE(word);
    EXPECT_EQ(Run(std::string(word) + " annotate.pgn w 1 0.5"), kUsage);
    search_modes.searching_own_move = 1;
    CommandResult result;
    EXPECT_EQ(Run(std::string(word) + " annotate.pgn w 1 0.5 1", &result), "");
    EXPECT_EQ(result, CommandNotNow);
    search_modes.searching_own_move = 0;
  }
  EXPECT_EQ(Run("annotate missing.pgn w 1 0.5 1"), "unable to open missing.pgn for input\n");
  std::filesystem::create_directory("annotate.pgn.html");
  EXPECT_EQ(Run("annotateh annotate.pgn w 1 0.5 1"), "unable to open annotate.pgn.html for output\n");
  EXPECT_EQ(annotation_running, 0);
}

TEST_F(AnnotateTest, ABadColourOrAnUnknownPlayerEndsTheCommand) {
  test_support::WriteText("annotate.pgn.can", "kept\n");
  for (const char* colour : {"x", "ww", "W"}) {
    EXPECT_EQ(Run(std::string("annotate annotate.pgn ") + colour + " 1 0.5 1"), "invalid color specification, retry\n");
    EXPECT_EQ(ReadText("annotate.pgn.can"), "kept\n") << colour;
  }
  const std::string printed = Run("annotate annotate.pgn Nobody 1 0.5 1");
  EXPECT_NE(printed.find("Player name doesn't match any PGN name tag, retry\n"), std::string::npos);
  EXPECT_EQ(annotation_running, 0);
  EXPECT_EQ(time_control.fixed_move_time, 0);
}

TEST_F(AnnotateTest, APathStaysOneWordAndTheSettingsComeBack) {
  std::filesystem::create_directory("sub");
  std::filesystem::copy_file("no_tags.pgn", "sub/no_tags.pgn");
  search_limits.swindle_enabled = 1;
  const std::string printed = Run("annotate sub/no_tags.pgn;w\t1-1 0.5 5");
  EXPECT_TRUE(test_support::Exists("sub/no_tags.pgn.can")) << printed;
  EXPECT_NE(printed.find("White(1): e4\n"), std::string::npos);
  EXPECT_NE(printed.find("Black(1): e5\n"), std::string::npos);
  EXPECT_EQ(annotation_running, 0);
  EXPECT_EQ(search_limits.swindle_enabled, 1);
  EXPECT_EQ(search_limits.depth_limit, 3);
  EXPECT_EQ(search_limits.forced_root_move, 0u);
  EXPECT_EQ(time_control.fixed_move_time, 0);
  EXPECT_EQ(search_modes.ponder_enabled, 0);  // pondering stays off
  EXPECT_EQ(search_modes.searching_own_move, 0);
}

}  // namespace
