// Game files and tools through the real binary: PGN read and saved (checked by pgn-extract),
// test suites from a command file, the log switched during an interface session, and speech.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine_process.h"
#include "support/command_output.h"
#include "support/epd_oracles.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;
using test_support::FourFields;
using test_support::ReadText;

// The four-field position stays empty when the output holds no savepos answer, so a caller must
// check it before comparing. The output is kept whole so that a failed check can print what the
// engine said.
struct SavedGame {
  std::string pgn;       // what "savegame out.pgn" wrote
  std::string position;  // the four FEN fields "savepos" shows afterwards
  std::string output;
};

// Runs the lines in a fresh engine (files written into its directory first), then
// "savegame out.pgn", "savepos" and "quit".
SavedGame SaveGameAfter(const std::vector<std::string>& lines, const Files& files, std::string* directory_copy) {
  EngineProcess engine(EngineWith());
  // The files must be in place before the first line is sent, as that line may already read one of
  // them.
  for (const auto& [name, text] : files) engine.WriteFile(name, text);
  for (const std::string& line : lines) engine.Send(line);
  engine.Send("savegame out.pgn");
  engine.Send("savepos");
  engine.Send("quit");
  // Waiting for the end comes before any reading: only then has the engine surely written out.pgn
  // and printed its last line.
  EXPECT_EQ(engine.Finish(), 0);
  SavedGame saved{engine.ReadFile("out.pgn"), "", engine.Output()};
  std::smatch match;
  // The pattern wants the setboard line directly before the savepos confirmation, so a setboard
  // shown elsewhere does not count. The first match wins, so the lines passed in should not hold a
  // savepos of their own.
  if (std::regex_search(saved.output, match, std::regex("setboard ([^\n]*)\nFEN save complete"))) saved.position = FourFields(match[1]);
  // pgn-extract reads the file after the engine's directory is gone: keep a copy.
  std::ofstream(*directory_copy + "/out.pgn", std::ios::binary) << saved.pgn;
  return saved;
}

// pgn-extract reads the file without a diagnostic and ends the game in the given position.
void ExpectPgnExtractAgrees(const std::string& program, const std::string& file, const std::string& position) {
  const std::string quoted = test_support::Quoted(file);
  // The order of the redirections matters: stderr goes to the pipe first, then stdout is thrown
  // away. The other way round both would be lost and the line count below would fail.
  std::istringstream diagnostics(test_support::CommandText(program + " -F --nofauxep " + quoted + " 2>&1 >/dev/null"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(diagnostics, line);) lines.push_back(line);
  // An assertion and not an expectation, because the lines are indexed below. It leaves only this
  // helper, so the calling test goes on with its next case. The middle line is left unchecked; an
  // extra diagnostic shows up as a fourth line.
  ASSERT_EQ(lines.size(), 3u) << diagnostics.str();
  EXPECT_EQ(lines[0], "Processing " + file);
  EXPECT_EQ(lines[2], "1 game matched out of 1.");
  // The second run drops the diagnostics and keeps the game text, where the final position stands
  // as a quoted FEN in a brace comment.
  const std::string listing = test_support::CommandText(program + " -F --nofauxep " + quoted + " 2>/dev/null");
  std::smatch match;
  ASSERT_TRUE(std::regex_search(listing, match, std::regex("\\{ \"([^\"]+)\" \\}"))) << listing;
  // Both sides are cut to four fields, so move counters cannot make equal positions differ.
  EXPECT_EQ(FourFields(match[1]), position) << listing;
}

// Game n (from 1) of a PGN collection, as the file holds it.
std::string GameOfCollection(const std::string& path, int n) {
  const std::string text = ReadText(path);
  size_t start = 0;
  // From the second round on the search begins one character further, or it would find the same
  // tag again. For n = 2 with a file that starts with the tag, the first round gives 0 and the
  // second searches from 1. The file must hold at least n games.
  for (int game = 0; game < n; ++game) start = text.find("[Event ", start + (game ? 1 : 0));
  // The added 1 keeps the newline before the next game's tag. With this game at 100 and that
  // newline at 349, the length is 350 - 100 = 250, and the last character taken is the newline
  // itself.
  return text.substr(start, text.find("\n[Event ", start) + 1 - start);
}

// Ra8 mates: the rook holds the eighth rank while the king on g6 covers g7 and h7. The suites
// below use it because a shallow search finds the answer.
const char kMateInOne[] = "7k/8/6K1/8/8/8/8/R7 w - -";

// Gives each test its own temporary directory, where SaveGameAfter leaves a copy of the saved game
// that outlives the engine.
class GameFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/morvik_pgn_XXXXXX";
    directory_ = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  std::string directory_;
};

TEST_F(GameFiles, ReadAndSavegameRoundTripThroughPgnExtract) {
  REQUIRE_SHARED_DATA();
  const std::string program = test_support::PgnExtract();
  if (program.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps installs it)";
  const std::string data = MORVIK_DATA_DIR;
  // Each case saves a game by another route. In the case with a FEN start the counters "3 3" come
  // back as "0 1", so the moves are renumbered too: 3... Nf6 4. Bc4 is saved as 1... Nf6 2. Bc4.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    Files files;
    std::vector<std::string> parts;  // texts the saved game holds
  } cases[] = {
      {"a collection gives its first game",
       {"read " + data + "/pgn/capablanca.pgn"},
       {},
       {"[White \"Capablanca, Jose Raul\"]\n", "[Result \"0-1\"]\n", "29. Kxe4 Rf4+ 0-1\n"}},
      {"a game with carriage returns",
       {"read london.pgn"},
       {{"london.pgn", GameOfCollection(data + "/pgn/london1851.pgn", 7)}},
       {"[Event \"London"}},
      {"a FEN start with Black to move",
       {"read black.pgn"},
       {{"black.pgn", "[Event \"b\"]\n[FEN \"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 3 3\"]\n"
                      "[SetUp \"1\"]\n\n3... Nf6 4. Bc4 Bc5 5. O-O d6 *\n"}},
       {"[FEN \"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 0 1\"]\n[SetUp \"1\"]\n\n1... Nf6 2. Bc4 "
        "Bc5 3. O-O d6 *\n"}},
      {"a Black start from the standard array",
       {"xboard", "black", "force", "e7e5", "g1f3", "b8c6"},
       {},
       {"[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n", "\n1... e5 2. Nf3 Nc6 *\n"}},
      {"a tag value with quotes",
       {"xboard", "force", "pgn White Bob \"The Fish\" Smith", "e2e4", "e7e5"},
       {},
       {"[White \"Bob \\\"The Fish\\\" Smith \"]\n", "\n1. e4 e5 *\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SavedGame saved = SaveGameAfter(c.lines, c.files, &directory_);
    for (const std::string& part : c.parts) EXPECT_NE(saved.pgn.find(part), std::string::npos) << part << "\n" << saved.pgn;
    // The Capablanca game ends with Black's 29th move, so a line starting with move 30 would mean
    // that reading ran on past its end.
    EXPECT_EQ(saved.pgn.find("\n30. "), std::string::npos);
    // Without a position there is nothing to compare with; this ends the whole test, later cases
    // included.
    ASSERT_FALSE(saved.position.empty()) << saved.output;
    ExpectPgnExtractAgrees(program, directory_ + "/out.pgn", saved.position);
  }
}

TEST_F(GameFiles, OnlyAGameReadIntoTheEngineSetsItsTagsAndANewGameStartsFresh) {
  REQUIRE_SHARED_DATA();
  const std::string capablanca = std::string(MORVIK_DATA_DIR) + "/pgn/capablanca.pgn";
  // Event, players and result all differ from the engine's own, so a tag that leaks into the saved
  // game can be told from the rest.
  const std::string other = "[Event \"Other\"]\n[Site \"There\"]\n[White \"Them\"]\n[Black \"Us\"]\n[Result \"1-0\"]\n\n"
                            "1. e4 e5 2. Nf3 {good} Nc6 1-0\n";
  const std::vector<std::string> mine = {"pgn Event Mine", "pgn White Me"};
  // The blank after Mine belongs to the expected text: the pgn command stores its words with one
  // behind the last. Site was never set and must still be a question mark.
  const std::string kMineTags = "[Event \"Mine \"]\n[Site \"?\"]\n";
  const std::string kFreshTags = "[Event \"?\"]\n[Site \"?\"]\n";
  const std::vector<std::string> kUnfinished = {"[Result \"*\"]\n", " *\n"};
  // The annotation case plays d2d4 after the annotated 1. e4 e5 2. Nf3 Nc6, hence "3. d4 ": the
  // moves stay on the board while the tags remain the user's. The suite case sets its tag a second
  // time because "new" clears it.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    Files files;
    std::vector<std::string> parts;   // texts the saved game holds
    std::vector<std::string> absent;  // and texts it must not hold
  } cases[] = {
      {"a book built from a collection", {"sd 2", "book create " + capablanca + " 20", "e4"}, {},
       {kFreshTags, "[White \"unknown\"]\n", kUnfinished[0], kUnfinished[1]}, {"Capablanca", "New York", "1-0"}},
      {"an annotation", {mine[0], mine[1], "sd 2", "annotate other.pgn w 999 0 1", "d2d4"}, {{"other.pgn", other}},
       {kMineTags, "[White \"Me \"]\n", kUnfinished[0], "3. d4 "}, {"Other", "Them", "1-0"}},
      {"a test suite", {mine[0], "sd 2", "test suite.epd", "new", mine[0], "e4"},
       {{"suite.epd", std::string(kMateInOne) + " bm Ra8#;\n"}}, {kMineTags, kUnfinished[0], kUnfinished[1]}, {}},
      {"a new game after a game read", {"read other.pgn", "new", "xboard", "force", "d2d4"}, {{"other.pgn", other}},
       {kFreshTags, "[White \"unknown\"]\n", kUnfinished[0], "\n1. d4 *\n"}, {"Other", "Them", "1-0"}},
      {"a new game after tags set", {mine[0], mine[1], "new", "xboard", "force", "d2d4"}, {},
       {kFreshTags, kUnfinished[0]}, {"Mine", "Me"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SavedGame saved = SaveGameAfter(c.lines, c.files, &directory_);
    for (const std::string& part : c.parts) EXPECT_NE(saved.pgn.find(part), std::string::npos) << part << "\n" << saved.pgn;
    for (const std::string& text : c.absent) EXPECT_EQ(saved.pgn.find(text), std::string::npos) << text << "\n" << saved.pgn;
  }
}

// Here "read" has no file name and takes moves from the input itself. The savegame and savepos
// lines that SaveGameAfter sends next must be run as commands again, not taken as moves.
TEST_F(GameFiles, TypedMovesEndAtExitAndTheLinesBehindThemStillRun) {
  const SavedGame saved = SaveGameAfter({"read", "e4 e5", "Nf3 Nc6", "exit"}, {}, &directory_);
  EXPECT_NE(saved.pgn.find("\n1. e4 e5 2. Nf3 Nc6 *\n"), std::string::npos) << saved.output;
}

TEST_F(GameFiles, SuitesRefuseShellFileAndSuiteLinesAndJudgeTheRest) {
  EngineProcess engine(EngineWith());
  // The refused lines stand before the real position, so the suite is judged only if it goes on
  // after them. The nested test line names the suite itself.
  engine.WriteFile("suite.txt", std::string("title refused lines\n!touch pwned\ntest suite.txt\nsd 3\nsetboard ") +
                                    kMateInOne + "\nsolution Ra8\n");
  engine.WriteFile("suite.epd", std::string("!touch x bm e4\n") + kMateInOne + " bm Ra8#; id \"m1\";\n");
  engine.Send("test suite.txt");
  engine.Send("test suite.epd");
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  const std::string& output = engine.Output();
  EXPECT_NE(output.find("ERROR: \"!\" is not allowed in a test file\n"), std::string::npos) << output;
  EXPECT_NE(output.find("ERROR: \"test\" is not allowed in a test file\n"), std::string::npos);
  EXPECT_NE(output.find("Error position is no FEN board, input string follows\n!touch x bm e4\n"), std::string::npos);
  // One right answer from each suite, so neither was given up at its refused line.
  EXPECT_EQ(test_support::CountOf(output, "number right......................           1\n"), 2) << output;
  EXPECT_FALSE(std::filesystem::exists(engine.Directory() + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists(engine.Directory() + "/x"));
}

TEST_F(GameFiles, AnInputFileRunsBothOfItsTests) {
  EngineProcess engine(EngineWith());
  engine.WriteFile("a.epd", std::string(kMateInOne) + " bm Ra8#;\n");
  engine.WriteFile("b.epd", "6k1/8/6K1/8/8/8/8/R7 w - - bm Ra8#;\n");
  // Comments between the tests make the file longer than one read of input.
  std::string padding;
  // 100 lines of 61 characters make 6100 bytes between the two tests.
  for (int line = 0; line < 100; ++line) padding += "# a comment line that only takes up room in the command file\n";
  // The quit is the last line of the file and the test sends none, so a clean end shows that the
  // file was read through to its end.
  engine.WriteFile("run.cmd", "sd 3\ntest a.epd 2\n" + padding + "test b.epd\nquit\n");
  engine.Send("input run.cmd");
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(test_support::CountOf(engine.Output(), "test results summary:"), 2) << engine.Output();
}

TEST_F(GameFiles, QuitDuringASuiteEndsTheSuiteAndTheProgram) {
  // Three positions of half a minute each: "quit" must not wait for the rest of the suite (an
  // interface session, where input is read during searches).
  EngineProcess engine(EngineWith(), 15000);
  std::string suite;
  for (int i = 0; i < 3; ++i) suite += "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5;\n";
  engine.WriteFile("slow.epd", suite);
  engine.Send("xboard");
  engine.Send("st 30");
  engine.Send("test slow.epd");
  // Waits until the first position's solution line is out, so that "quit" arrives with the suite
  // under way and not before it.
  engine.ReadThrough("solution");
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  // One such line means that the second position was never begun.
  EXPECT_EQ(test_support::CountOf(engine.Output(), "----------------------> solution"), 1) << engine.Output();
}

TEST_F(GameFiles, LogOffInAnInterfaceSessionLeavesNoFilesAndTakeBacksWork) {
  EngineProcess engine(EngineWith());
  // The undo comes after "log off", so Nf3 has to be taken back without the history file: the
  // knight is on g1 again and White is to move.
  for (const char* line : {"xboard", "protover 2", "new", "force", "e2e4", "e7e5", "g1f3", "log off", "undo", "savepos"})
    engine.Send(line);
  EXPECT_NE(engine.ReadThrough("FEN save complete.").find("setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -\n"),
            std::string::npos);
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  for (const auto& entry : std::filesystem::directory_iterator(engine.Directory())) {
    const std::string name = entry.path().filename();
    // A prefix search fixed at position 0: the name may begin with neither "log." nor "game.",
    // whatever the number behind it.
    EXPECT_TRUE(name.rfind("log.", 0) != 0 && name.rfind("game.", 0) != 0) << name;
  }
}

TEST_F(GameFiles, LogOnInTheMiddleOfAGameKeepsItsHistory) {
  EngineProcess engine(EngineWith());
  // A log pair is already open here, so "log on" goes over to the next pair in mid-game, and the
  // history and undo must work from there.
  for (const char* line : {"xboard", "force", "e2e4", "e7e5", "log on", "history", "undo", "savepos"}) engine.Send(line);
  const std::string text = engine.ReadThrough("FEN save complete.");
  EXPECT_NE(text.find("    white       black\n  1  e4          e5        \n"), std::string::npos) << text;
  EXPECT_NE(text.find("setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n"), std::string::npos) << text;
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  // Each record is ten bytes, seven blanks, the move and a newline, so 20 bytes hold both
  // half-moves. They were played before game.002 existed and must have been carried over; e5 is
  // still there after the undo.
  EXPECT_EQ(engine.ReadFile("game.002").substr(0, 20), "       e4\n       e5\n");
}

TEST_F(GameFiles, SpeechSpeaksTheEnginesMovesAndTheMate) {
  EngineProcess engine(EngineWith(), 60000);
  engine.WriteFile("Speak", "#!/bin/sh\nprintf '[%s]\\n' \"$1\" >> spoken.txt\n");
  chmod((engine.Directory() + "/Speak").c_str(), 0755);
  engine.Send("speech on");
  engine.ReadThrough("Audio output enabled\n");
  engine.Send("sd 4");
  engine.Send("setboard k7/8/2K5/8/8/8/8/7R w - -");
  std::vector<std::string> moves;
  // Each "go" makes the engine play the side to move, so it plays both colours until the mate is
  // announced; 20 half-moves bound the loop if it never is.
  for (int half_moves = 0; engine.Output().find("1-0 {White mates}") == std::string::npos && half_moves < 20; ++half_moves) {
    engine.Send("go");
    const std::string text = engine.ReadThrough("time used:");
    std::smatch move;
    if (std::regex_search(text, move, std::regex("(?:White|Black)\\(\\d+\\): (\\S+) \n"))) moves.push_back(move[1]);
  }
  engine.Send("go");  // Black, mated, has no move
  engine.ReadThrough("1-0 {White mates}");
  // White has no mate in one here, so the shortest game is three half-moves, such as Kc7 Ka7 Ra1.
  // Fewer would mean that the move pattern missed some.
  ASSERT_GE(moves.size(), 3u);
  std::vector<std::string> expected;
  for (const std::string& move : moves) expected.push_back("[" + move + "]");
  expected.push_back("[ Checkmate]");
  std::sort(expected.begin(), expected.end());
  // The speech program is not waited for, so its runs may finish in any order.
  const auto spoken_lines = [&engine] {
    std::vector<std::string> lines;
    std::istringstream text(engine.ReadFile("spoken.txt"));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    // Sorting both lists takes the order out of the comparison but keeps duplicates, so a move
    // spoken twice or not at all still fails.
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  std::vector<std::string> spoken = spoken_lines();
  // Up to 2000 waits of 10 ms, about 20 seconds, and the loop stops as soon as the lists agree.
  for (int wait = 0; wait < 2000 && spoken != expected; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    spoken = spoken_lines();
  }
  EXPECT_EQ(spoken, expected);
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
