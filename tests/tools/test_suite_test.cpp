// Test suites in both formats: solutions read from real EPD suites, verdicts against the mate
// oracle, the summary, the markers of the own format, and the lines a suite may not run.
#include "tools/test_suite.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "driver/state.h"
#include "driver/interpreter.h"
#include "notation/movetext.h"
#include "support/board_fixture.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"
#include "support/epd_oracles.h"
#include "support/mate_oracle.h"
#include "support/shared_data.h"
#include "support/text_files.h"
#include "search/iterate.h"

namespace {

// A summary line's number, -1 when the line is missing.
long SummaryValue(const std::string& output, const std::string& label) {
  // The label is used as part of the pattern and must be followed by at least one dot, optional
  // blanks, the digits and the end of the line. "number right.... 5" gives 5.
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(label + "\\.+ *([0-9]+)\n"))) return -1;
  return std::stol(match[1]);
}

// Runs in a fresh directory of its own, with the engine prepared for searches.
class SuiteTest : public testing::Test {
 protected:
  void SetUp() override {
    test_support::PrepareEngineForTest();
    verbosity_mask = kInitialVerbosityMask;
    game = GameState{};
    LoadStartPosition(RootBlock());
    time_control.fixed_move_time = 0;
    // Very large clocks and no fixed move time leave it to the depth limits of the tests to end a
    // search, so verdicts do not depend on the machine's speed.
    time_control.own_clock = time_control.opponent_clock = 100000000;
    char pattern[] = "/tmp/morvik_suite_XXXXXX";
    // mkdtemp fills in the X characters of the array, so it has to be writable.
    directory_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    // The suites name their files without a folder. Working in an empty directory makes it
    // possible to check that a refused command wrote nothing.
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    // The process has to leave the directory before it is deleted, or later tests would run in one
    // that no longer exists.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
    // The tests set these shared limits, and a depth left behind would shorten the searches of the
    // tests that follow.
    search_limits.depth_limit = 0;
    search_limits.exitcnt_limit = 99;
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // suite is run from it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
  std::string Run(const std::string& name) {
    return test_support::OutputOf([&] { RunTestSuite(RootBlock(), name.c_str()); });
  }

  std::string directory_;
  std::filesystem::path previous_;
};

// The bm (else am) moves of an EPD record, read here with a regular expression.
std::vector<std::string> ExpectedSolutionWords(const std::string& line) {
  std::smatch match;
  std::vector<std::string> words;
  if (!std::regex_search(line, match, std::regex("(?:^|[ ;])(?:bm|am) ([^;]*)"))) return words;
  std::istringstream list(match[1].str());
  for (std::string word; list >> word;) {
    // A check mark standing alone belongs to the move before it: "Ra8 +" gives the one word
    // "Ra8+".
    if (word == "+" && !words.empty()) words.back() += "+";
    else words.push_back(word);
  }
  return words;
}

TEST_F(SuiteTest, EveryBestMoveOfTheSharedSuitesIsItsSolution) {
  REQUIRE_SHARED_DATA();
  SearchBlock* root = RootBlock();
  int records = 0;
  for (const char* suite : {"wac.epd", "bratko-kopec.epd"}) {
    for (std::string line : test_support::ReadLines(std::string(MORVIK_DATA_DIR) + "/epd/" + suite)) {
      line = line.c_str();  // the NUL before the newline ends the record
      if (line.find_first_not_of(" \r") == std::string::npos) continue;
      SCOPED_TRACE(line);
      bool prepared = false;
      const std::string output = test_support::OutputOf([&] { prepared = PrepareEpdTestPosition(root, line.c_str()); });
      ASSERT_TRUE(prepared);
      EXPECT_EQ(output.find("+---+"), std::string::npos) << output;  // no board drawn
      EXPECT_EQ(output.find("Illegal"), std::string::npos) << output;
      std::vector<std::string> words = ExpectedSolutionWords(line);
      // The assertion stops the test here because the loop below uses solution_count to index the
      // words.
      ASSERT_EQ(solution_count, static_cast<int>(words.size()));
      for (int i = 0; i < solution_count; ++i) {
        char text[kMoveTextLimit + 1];
        std::snprintf(text, sizeof text, "%s", words[i].c_str());
        // The word is parsed on the board that PrepareEpdTestPosition has just set up, so this
        // comparison must come before the next record is prepared.
        EXPECT_EQ(solution_moves[i], ParseMoveText(root, text, 0, game.side_to_move, 1, 0)) << words[i];
      }
      std::smatch id;
      // The name is taken without quotes, up to a quote or semicolon, and must stand at the start
      // of the title box.
      ASSERT_TRUE(std::regex_search(line, id, std::regex("id \"?([^\";]+)")));
      EXPECT_NE(output.find("! " + id[1].str() + " "), std::string::npos) << output;
      ++records;
    }
  }
  // Skipped or lost records would otherwise go unnoticed: 299 come from the first suite and 24
  // from the second.
  EXPECT_EQ(records, 299 + 24);
}

TEST_F(SuiteTest, EpdRecordsLikeTheirOperations) {
  SearchBlock* root = RootBlock();
  // The last field is a text the output must contain, and an empty one asks for no output at all.
  // In the third row both bm and am are present: bm is the one used, so there is one solution and
  // avoid_mode is 0.
  struct {
    const char* line;
    bool prepared;
    int solutions;
    int avoid;
    const char* output_part;
  } cases[] = {
      // Words of later operations are no solutions, also a quoted ';'.
      {"7k/8/6K1/8/8/8/8/R7 w - - bm Ra8#; c0 \"Ra8; Rh1\"; pv Ra8 Kh7; id t.1;", true, 1, 0, "! t.1 "},
      {"7k/8/6K1/8/8/8/8/R7 w - - am Ra8 Rb1;", true, 2, 1, "solution 1. Ra8#? 2. Rb1? "},
      {"7k/8/6K1/8/8/8/8/R7 w - - bm Rh1; am Ra8;", true, 1, 0, "1. Rh1+  "},
      {"7k/8/6K1/8/8/8/8/R7 w - - acd 3; ce 100;", false, 0, 0, "Error am/bm field missing"},
      {"!touch x bm e4", false, 0, 0, "Error position is no FEN board"},
      {"   ", false, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The count is set to an impossible value so that a number left by the case before cannot pass
    // for a result.
    solution_count = -1;
    bool prepared = false;
    const std::string output = test_support::OutputOf([&] { prepared = PrepareEpdTestPosition(root, c.line); });
    EXPECT_EQ(prepared, c.prepared);
    if (c.prepared) {
      EXPECT_EQ(solution_count, c.solutions);
      EXPECT_EQ(avoid_mode, c.avoid);
    }
    EXPECT_NE(output.find(c.output_part), std::string::npos) << output;
    // Searching for an empty text succeeds in any output, so silence has to be checked separately.
    if (!c.output_part[0]) {
      EXPECT_EQ(output, "");
    }
  }
  // The line beginning with "!touch x" must be refused as a position and not run as a command,
  // which would have created this file.
  EXPECT_FALSE(std::filesystem::exists("x"));

  // Check marks standing alone join the move before, as far as a word holds them.
  std::string marks = "7k/8/6K1/8/8/8/8/R7 w - - bm Ra8";
  // The 300 marks far exceed a move word, so joining has to stop at its limit while the record
  // stays usable.
  for (int i = 0; i < 300; ++i) marks += " +";
  test_support::OutputOf([&] { EXPECT_TRUE(PrepareEpdTestPosition(root, (marks + ";").c_str())); });
}

// The records of wac.epd whose best move is the only first move that mates within two moves.
std::vector<std::string> OnlyMatesInTwo() {
  SearchBlock* root = RootBlock();
  std::vector<std::string> picked;
  for (std::string line : test_support::ReadLines(std::string(MORVIK_DATA_DIR) + "/epd/wac.epd")) {
    const Color side = test_support::SetUpFen(line, root, test_support::FenChecks::kUnchecked);
    std::vector<std::string> best = ExpectedSolutionWords(line);
    // With several solutions the engine could choose among them, and the reversed suite would no
    // longer have a certain verdict.
    if (best.size() != 1) continue;
    MoveWord list[kMaxMovesPerPosition];
    // Captures are written first and the quiet moves are added from where they end, so the list
    // holds both kinds.
    MoveWord* end = CollectQuietMoves(root, 1, side, CollectCaptures(root, 1, side, list));
    std::vector<MoveWord> mating;
    // A second mating move already rules the record out, so the costly mate search stops there.
    for (MoveWord* m = list; m < end && mating.size() < 2; ++m)
      if (test_support::MoveForcesMateWithin(root, 1, side, *m, 2)) mating.push_back(*m);
    char text[kMoveTextLimit + 1];
    std::snprintf(text, sizeof text, "%s", best[0].c_str());
    if (mating.size() == 1 && mating[0] == ParseMoveText(root, text, 0, side, 1, 0)) picked.push_back(line);
  }
  return picked;
}

TEST_F(SuiteTest, MatesInTwoAreJudgedRightAndAsMovesToAvoidWrong) {
  REQUIRE_SHARED_DATA();
  const std::vector<std::string> picked = OnlyMatesInTwo();
  ASSERT_GE(picked.size(), 5u);
  std::string best_file, avoid_file;
  for (const std::string& line : picked) {
    best_file += line + "\n";
    // The same positions are used with the operation exchanged. The blanks in the pattern keep it
    // from touching the letters inside other words.
    avoid_file += std::regex_replace(line, std::regex(" bm "), " am ") + "\n";
  }
  Write("best.epd", best_file);
  Write("avoid.epd", avoid_file);
  // A mate in two takes three plies, so this depth leaves the search room to find it.
  search_limits.depth_limit = 6;
  const int n = static_cast<int>(picked.size());

  const std::string best = Run("best.epd");
  // The two phrases can be counted separately because "solution incorrect" does not contain
  // "solution correct".
  EXPECT_EQ(test_support::CountOf(best, "solution correct"), n) << best;
  EXPECT_EQ(test_support::CountOf(best, "solution incorrect"), 0);
  EXPECT_NE(best.find("solution correct (" + std::to_string(n) + "/" + std::to_string(n) + ")"), std::string::npos);
  EXPECT_EQ(SummaryValue(best, "total positions searched"), n);
  EXPECT_EQ(SummaryValue(best, "number right"), n);
  EXPECT_EQ(SummaryValue(best, "number wrong"), 0);
  EXPECT_EQ(SummaryValue(best, "percentage right"), 100);
  EXPECT_GT(SummaryValue(best, "total nodes searched"), 0);

  const std::string avoid = Run("avoid.epd");
  // The engine finds the only mate as before, but that move is now the one to avoid, so the same
  // play counts as wrong in each position.
  EXPECT_EQ(test_support::CountOf(avoid, "solution incorrect"), n) << avoid;
  EXPECT_EQ(test_support::CountOf(avoid, "solution correct"), 0);
  EXPECT_EQ(SummaryValue(avoid, "number right"), 0);
  EXPECT_EQ(SummaryValue(avoid, "number wrong"), n);
  EXPECT_EQ(SummaryValue(avoid, "percentage wrong"), 100);
  EXPECT_EQ(search_limits.exitcnt_limit, 99);
}

TEST_F(SuiteTest, OwnFormatMarksTitlesAndRefusedLines) {
  // Ra8 is mate at once, which fixes the verdicts. Five solution lines stand before "end" and are
  // judged, and the one behind it must not run. Several commands are shortened, such as "sav",
  // while the refusal is expected to give the full name.
  Write("suite.txt",
        "title mates for the test\n"
        "setboard 7k/8/6K1/8/8/8/8/R7 w - -\n"
        "sd 3\n"
        "solution Ra8\n"
        "!touch pwned\n"
        "test suite.txt\n"
        "savepos saved.txt\n"
        "sav game.pgn\n"
        "personality save p.cpf\n"
        "log off\n"
        "input suite.txt\n"
        "epdspgn x.pgn\n"
        "book create x.pgn\n"
        "savepos *\n"
        "solution Ng5? Ra8!\n"   // the last mark decides: Ra8 is to be found
        "solution Ra8 Kh6?\n"    // both are to be avoided
        "solution Nf3\n"         // no legal solution: wrong
        "solution Nf3?\n"        // no legal move to avoid: right
        "title\n"
        "end\n"
        "solution Ra8\n");
  const std::string output = Run("suite.txt");
  for (const char* word : {"!", "test", "savepos", "savegame", "personality save", "log", "input", "epdspgn", "create"})
    EXPECT_NE(output.find(std::string("ERROR: \"") + word + "\" is not allowed in a test file\n"), std::string::npos)
        << word;
  for (const char* file : {"pwned", "saved.txt", "game.pgn", "p.cpf", "x.pgn"}) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  // The box is 67 characters wide inside: the title and one blank take 19 and the padding 48. The
  // empty title further down fills the same width with blanks.
  EXPECT_NE(output.find("\n! mates for the test " + std::string(48, ' ') + "!\n"), std::string::npos) << output;
  EXPECT_NE(output.find("\n! " + std::string(67, ' ') + "!\n"), std::string::npos);
  EXPECT_NE(output.find("solution 1. Ra8#  \n"), std::string::npos);
  EXPECT_NE(output.find("solution 1. Ra8#  2. Kh6? \n"), std::string::npos);
  const char* verdicts[] = {"correct (1/1)", "correct (2/2)", "incorrect (2/3)", "incorrect (2/4)", "correct (3/5)"};
  // The position carries over from one search to the next, so the verdicts must also appear in
  // this order. A missing one leaves it at npos and the rest fail too.
  size_t at = 0;
  for (const char* verdict : verdicts) {
    at = output.find(std::string("----------------------> solution ") + verdict + ".\n", at);
    EXPECT_NE(at, std::string::npos) << verdict;
  }
  EXPECT_EQ(test_support::CountOf(output, "+---+---+---+---+---+---+---+---+\n"), 3 * 9);  // Ng5 and both Nf3 drew the board
  EXPECT_EQ(SummaryValue(output, "total positions searched"), 5);
  // Three right out of five judged give 60 percent.
  EXPECT_EQ(SummaryValue(output, "percentage right"), 60);
  EXPECT_EQ(SummaryValue(output, "percentage wrong"), 40);
}

TEST_F(SuiteTest, SummaryOnlyWhenSomethingWasJudgedAndSolutionsBeyondTheList) {
  // One line is no position and the other has no move to judge, so the file is read to its end
  // without a verdict.
  Write("none.epd", "no record here\n7k/8/6K1/8/8/8/8/R7 w - - ce 1;\n");
  EXPECT_EQ(Run("none.epd").find("summary"), std::string::npos);
  Write("none.txt", "title nothing\nsd 1\nend\n");
  EXPECT_EQ(Run("none.txt").find("summary"), std::string::npos);

  std::string many = "title many\nsetboard 7k/8/6K1/8/8/8/8/R7 w - -\nsd 1\nsolution";
  // Repeated moves take a place each. Two more than the list holds must therefore give two
  // messages, with the count staying at the limit.
  for (int i = 0; i < kMaxSolutionMoves + 2; ++i) many += " Ra8";
  Write("many.txt", many + "\n");
  const std::string output = Run("many.txt");
  EXPECT_EQ(solution_count, kMaxSolutionMoves);
  EXPECT_EQ(test_support::CountOf(output, "ERROR: solution Ra8 left out, a position takes at most 64\n"), 2);
}

TEST_F(SuiteTest, TestCommandPutsTheExitCountBackAlsoForAMissingFile) {
  // The number behind the file name changes the exit count for this run, and it has to be back at
  // 99 although no suite was opened.
  std::snprintf(input.command_line, sizeof input.command_line, "test missing.epd 2");
  const std::string output = test_support::OutputOf([] { ExecuteCommand(RootBlock()); });
  EXPECT_EQ(output, "file missing.epd does not exist.\n");
  EXPECT_EQ(search_limits.exitcnt_limit, 99);
}

TEST_F(SuiteTest, ASuiteCannotTurnToTheBookOfAnotherFolder) {
  std::filesystem::create_directory("other");
  std::string book(131072, '\xFF');  // an index without clusters, then one of one entry
  // The length is given explicitly because the bytes contain zeros, at which a plain C string
  // would end.
  const std::string cluster("\x01\0\0\0" "\x11\x22\x33\x44\x55\x66\x77\x00" "\x05\0\0\x80" "\0\0\0\x3F", 20);
  // The slot is 0x77 >> 1 = 59, so the offset goes into bytes 236 to 239 of the index. The loop
  // writes it with the lowest byte first, 131072 becoming 00 00 02 00.
  const uint32_t slot = 0x0077 >> 1, offset = 131072;
  for (int i = 0; i < 4; ++i) book[4 * slot + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  book += cluster + std::string("\x08\0\x16\0", 4);
  Write("other/book.bin", book);
  Write("suite.txt", "title another book\nbookpath other\nbook off\nbook on\nle clear\nbookw learn 5\nend\n");
  const std::string output = Run("suite.txt");
  // bookpath, both book lines, the shortened learn and bookw make the five refusals.
  EXPECT_EQ(test_support::CountOf(output, "\" is not allowed in a test file\n"), 5) << output;
  EXPECT_STREQ(paths.book_dir, ".");
  // Comparing inside EXPECT_TRUE keeps a failure from printing more than 128 KB of binary data.
  EXPECT_TRUE(test_support::ReadText("other/book.bin") == book);
}

TEST(SuiteLines, WordsRefusedInATestFile) {
  // Null means the line may run. Shortened commands are expected under their full names, and the
  // argument can decide: "savep x" is refused but "savepos *" is not. "create" is also found as
  // the second word behind a book name. "booking" and the bare "mo" pass.
  struct {
    const char* line;
    const char* refused;
  } cases[] = {
      {"!ls", "!"},          {"epdpfga a b", "epdpfga"}, {"in x", "input"},       {"log 20 out", "log"},
      {"sa x.pgn", "savegame"}, {"savep x", "savepos"},   {"savepos", nullptr},    {"savepos *", nullptr},
      {"personality save x", "personality save"},          {"personality 11 120", nullptr},
      {"sp on", "speech"},   {"test a.epd", "test"},     {"ev a", "evtest"},      {"bench", "bench"},
      {"annotatet a w 1 1 1", "annotatet"},                {"book create x", "create"},
      {"dir/name create x.pgn 10", "create"},              {"b/name create x.pgn 10", "create"},
      {"setboard 8/8/8/8/8/8/8/K6k w - -", nullptr},       {"sd 6", nullptr},      {"st 1", nullptr},
      {"# !comment", nullptr}, {" !x", nullptr},           {"", nullptr},
      // The folders files are read from, and the book files, their use and learned values.
      {"bookpath ../other", "bookpath"},                   {"boo ../other", "bookpath"},
      {"logpath ../other", "logpath"},                     {"logp x", "logpath"},  {"tbpath x", "tbpath"},
      {"tb x", "tbpath"},      {"book off", "book"},       {"book on", "book"},    {"bookw freq 2", "bookw"},
      {"learn clear", "learn"}, {"le 0", "learn"},         {"mode tournament", "mode"}, {"mod normal", "mode"},
      {"mo", nullptr},         {"level 40 5 0", nullptr},  {"show book", nullptr}, {"booking", nullptr},
  };
  for (const auto& c : cases) {
    // A null result is turned into "(none)" before comparing, since a std::string must not be
    // built from a null pointer.
    const char* refused = WordRefusedInTestFile(c.line);
    EXPECT_EQ(refused ? std::string(refused) : "(none)", c.refused ? c.refused : "(none)") << c.line;
  }
}

}  // namespace
