// The game-record and file commands through the interpreter: read, reada, savegame, history,
// pgn, tags, log, load, help, info and speech, with a real game history in a directory of their
// own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "driver/draws.h"
#include "driver/game_record.h"
#include "driver/game_reset.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/startup.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/game_tags.h"
#include "notation/logfiles.h"
#include "support/captured_stdout.h"
#include "search/time.h"
#include "support/command_line.h"
#include "support/engine_state.h"
#include "support/position.h"
#include "support/text_files.h"

namespace {

// Gives each test an empty working directory with an open log and history pair. File names in the
// commands are relative, so the tests can write their input and find the output there without
// touching other files.
class GameRecord : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/morvik_record_XXXXXX";
    directory_ = mkdtemp(pattern);
    // Saved before the directory changes, since TearDown needs the way back.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    std::snprintf(log_dir, sizeof log_dir, "%s", directory_.c_str());
    next_log_number = 0;
    test_support::ResetEngineState();
    game_tags = GameTags{};
    OpenLogPair();
  }
  void TearDown() override {
    // The pair is closed while its directory still exists. The switches, the clock and the log
    // settings are globals that the tests change, so they are put back for whatever runs next in
    // the process.
    CloseLogPair();
    std::snprintf(log_dir, sizeof log_dir, ".");
    next_log_number = 0;
    driver.speech_enabled = 0;
    driver.batch_enabled = 0;
    alarm_char = 7;
    time_control = TimeControl{};
    // Leaves the temporary directory before deleting it, so that the process doesn't stay in a
    // directory that is gone.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  static std::string Run(const std::string& line) {
    return test_support::OutputOf([&] {
      std::snprintf(input.command_line, sizeof input.command_line, "%s", line.c_str());
      // The command's result isn't checked here; a refusal shows in the returned text or in the
      // state afterwards.
      ExecuteCommand(RootBlock());
    });
  }
  static void Write(const std::string& name, const std::string& text) { test_support::WriteText(name, text); }
  static std::string Read(const std::string& name) { return test_support::ReadText(name); }
  // The game history's slots in use, blank-separated.
  static std::string Slots() {
    std::string slots;
    // Slots are half-moves counted from White's first, so a game that Black starts shows "pass" as
    // its first word.
    for (int slot = 0; slot < GameHalfMoveCount(); ++slot) {
      char word[16];
      ReadGameHistorySlot(slot, word, sizeof word);
      if (slot) slots += ' ';
      slots += word;
    }
    return slots;
  }

  std::string directory_;
  std::filesystem::path previous_;
};

// Moves may be written in long form or carry marks such as "!?", and comments and bracketed
// variations are skipped, but the history holds the engine's own short form. Reading stops at the
// first game, whether an illegal move, a result or a new tag section ends it.
TEST_F(GameRecord, ReadPlaysOneGameAndWritesItsMovesAsTheEngineWritesThem) {
  Write("two.pgn",
        "[Event \"First\"]\n[White \"A\"]\n[Result \"1-0\"]\n\n"
        "1. e2-e4 e7e5 2. Ng1f3!? {a comment} Nb8c6 (2... d6) 3. Qh8 1-0\n\n"  // an illegal move ends the game
        "[Event \"Second\"]\n[White \"B\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 *\n");
  std::string output = Run("read two.pgn");
  EXPECT_EQ(output, "e4 e5 Nf3 Nc6 \nillegal move Qh8 in line 5, the game is read up to it.\nNOTICE: 58 moves to next time control\n\n");
  EXPECT_EQ(Slots(), "e4 e5 Nf3 Nc6");
  EXPECT_EQ(test_support::PositionText(), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");

  Write("one.pgn", "[Event \"First\"]\n[White \"A\"]\n[Result \"1-0\"]\n\n1. e4 e5 1-0\n\n"
                   "[Event \"Second\"]\n[White \"B\"]\n[Result \"0-1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 0-1\n");
  Run("read one.pgn");
  EXPECT_EQ(Slots(), "e4 e5");
  EXPECT_STREQ(game_tags.event, "First");
  EXPECT_STREQ(game_tags.white, "A");
  EXPECT_STREQ(game.game_result, "1-0");
  // The second game's FEN tag would show here if reading ran on past the first result.
  EXPECT_STREQ(game.initial_fen, "");

  // Without the result a tag line after moves ends the game.
  Write("no_result.pgn", "[Event \"First\"]\n\n1. d4 d5\n[Event \"Second\"]\n\n1. e4\n");
  Run("read no_result.pgn");
  EXPECT_EQ(Slots(), "d4 d5");
  EXPECT_STREQ(game_tags.event, "First");

  EXPECT_EQ(Run("read missing.pgn"), "file missing.pgn does not exist.\n");
  // A file that can't be opened leaves the current game alone.
  EXPECT_EQ(Slots(), "d4 d5");
}

// "read" goes back to the start position, here the one given to setboard, and replaces the moves,
// while "reada" goes on from the current position. A start with Black to move keeps its "pass" in
// slot 0.
TEST_F(GameRecord, ReadStartsFromTheStartPositionWithItsSideToMoveAndReadaAppends) {
  test_support::RunCommandLine("setboard " "4k3/8/8/8/8/8/4P3/4K3 b - -");
  Write("black.pgn", "1... Kd7 2. e4 *\n");
  Run("read black.pgn");
  EXPECT_EQ(Slots(), "pass Kd7 e4");
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game_progress.current_move_number, 2);
  // Continues at Black's second move, which fits because the game above ended after 2. e4.
  Write("more.pgn", "2... Ke6 3. Kd2\n");
  Run("reada more.pgn");
  EXPECT_EQ(Slots(), "pass Kd7 e4 Ke6 Kd2");
  EXPECT_EQ(test_support::PositionText(), "8/8/4k3/8/4P3/8/3K4/8 b  - -");

  // The same start, read again, from the file's own FEN tag.
  Write("fen.pgn", "[Event \"F\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1... Ke7 *\n");
  // Clears the setboard position, so the start must come from the tag in the file.
  test_support::ResetEngineState();
  Run("read fen.pgn");
  EXPECT_EQ(Slots(), "pass Ke7");
  EXPECT_EQ(game.side_to_move, white);
  EXPECT_EQ(game_progress.current_move_number, 2);
}

// Moves on one line are taken one at a time, each with its own prompt for the side and move
// number. Qh5 comes on Black's turn and is illegal, so the same prompt appears again and Nc6 is
// then accepted.
TEST_F(GameRecord, ReadTakesTypedLinesUntilExit) {
  // The typed lines wait in the input buffer, as lines that arrive together do.
  const char typed[] = "e4 e5 Nf3\nQh5 Nc6\nexit\n";
  std::memcpy(input.pending_input, typed, sizeof typed);
  // The length leaves out the terminating zero of the array, which isn't part of the typed text.
  input.pending_length = static_cast<int>(sizeof typed - 1);
  const std::string output = Run("read");
  EXPECT_EQ(output.rfind("type \"exit\" to terminate.\nread.White(1): read.Black(1): read.White(2): read.Black(2): "
                         "illegal move.\nread.Black(2): read.White(3): ",
                         0),
            0u)
      << output;
  EXPECT_EQ(Slots(), "e4 e5 Nf3 Nc6");
  // Nothing is left over, so "exit" was consumed by the read and won't be run as a command
  // afterwards.
  EXPECT_EQ(input.pending_length, 0);
}

// A name takes all the words after the tag, with a blank after each, while Round keeps the first
// word only. In the output, quotes and backslashes inside a value get a backslash in front.
TEST_F(GameRecord, SavegameWritesTagsStartAndMovesAsPgn) {
  Run("pgn White Bob \"The Fish\" Smith");
  Run("pgn Event Club\\Open");
  Run("pgn Round 3 4");
  Run("pgn Date 2000.01.01");
  EXPECT_STREQ(game_tags.white, "Bob \"The Fish\" Smith ");
  EXPECT_STREQ(game_tags.round, "3");
  EXPECT_EQ(Run("pgn White"), "usage:  pgn <tag> <value>\n");

  test_support::RunCommandLine("setboard " "4k3/8/8/8/8/8/4P3/4K3 b - -");
  Write("black.pgn", "1... Kd7 2. e4 Ke6 3. Ke2 Kd6 4. Ke3 Ke6 5. Kf4 Kf6 6. e5+ Ke6 7. Ke4 Ke7 8. Kd5 *\n");
  Run("read black.pgn");
  EXPECT_EQ(Run("savegame out.pgn"), "PGN save complete.\n");
  const std::string saved = Read("out.pgn");
  const std::string tags = Run("tags");
  // The saved file starts with exactly what "tags" prints, so the rest can be compared on its own.
  // The date typed above isn't taken over into the tags.
  EXPECT_EQ(saved.substr(0, tags.size()), tags);
  EXPECT_NE(tags.find("[Event \"Club\\\\Open \"]\n"), std::string::npos) << tags;
  EXPECT_NE(tags.find("[White \"Bob \\\"The Fish\\\" Smith \"]\n[WhiteElo \"\"]\n"), std::string::npos);
  EXPECT_NE(tags.find("[Round \"3\"]\n"), std::string::npos);
  EXPECT_EQ(tags.find("2000.01.01"), std::string::npos);
  // A start other than the usual one adds FEN and SetUp tags, with move counters put after the
  // position. Numbering starts with "1..." for Black, and a long move list is broken in front of a
  // move number.
  EXPECT_EQ(saved.substr(tags.size()),
            "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n[SetUp \"1\"]\n\n"
            "1... Kd7 2. e4 Ke6 3. Ke2 Kd6 4. Ke3 Ke6 5. Kf4 Kf6 6. e5+ Ke6 \n"
            "7. Ke4 Ke7 8. Kd5 *\n");

  // A Black start from the standard array: the fixed FEN.
  test_support::ResetEngineState();
  // Here no setboard was used: Black just moves first from the standard array, and the file must
  // still carry a FEN that says so.
  Run("black");
  EXPECT_EQ(game.side_to_move, black);
  Write("e5.pgn", "1... e5 *\n");
  Run("reada e5.pgn");
  Run("savegame out.pgn");
  EXPECT_NE(Read("out.pgn").find("[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n\n1... e5 *\n"),
            std::string::npos)
      << Read("out.pgn");
  EXPECT_EQ(Run("savegame /nonexistent/out.pgn"), "unable to open /nonexistent/out.pgn for write.\n");
}

TEST_F(GameRecord, HistoryListsTheGameInTwoColumns) {
  Write("game.pgn", "1. e4 e5 2. Nf3\n");
  Run("read game.pgn");
  // White has moved and Black hasn't, so the open column shows dots.
  EXPECT_EQ(Run("history"), "    white       black\n  1  e4          e5        \n  2  Nf3         ...\n");
}

// The fixture has already opened pair 001. "log on" starts pair 002 and "log off" deletes that
// pair alone, while the game in memory of the driver goes on through both.
TEST_F(GameRecord, LogOnKeepsTheGameLogOffRemovesThePairAndTheLogTail) {
  Write("game.pgn", "1. e4 e5 2. Nf3\n");
  Run("read game.pgn");
  test_support::OutputOf([] { EmitText(MessageAlways, "first line\nsecond line\n"); });
  // A word that begins with a digit numbers the first pair: the count of lines has a sign.
  EXPECT_EQ(Run("log +2"), "first line\nsecond line\n");
  EXPECT_EQ(Run("log +1 tail.txt"), "");
  EXPECT_EQ(Read("tail.txt"), "second line\n");
  EXPECT_EQ(Run("log +1 /nonexistent/tail.txt"), "unable to open /nonexistent/tail.txt for write.\n");
  // Neither a negative count nor a plain number prints anything once a pair is open.
  EXPECT_EQ(Run("log -3"), "");
  EXPECT_EQ(Run("log 2"), "");
  EXPECT_EQ(Run("log"), "usage:  log on|off|n [filename]\n");

  Run("log on");
  EXPECT_TRUE(std::filesystem::exists("log.002"));
  EXPECT_EQ(Slots(), "e4 e5 Nf3");
  // The three half-moves were copied into the new history file, at ten bytes each.
  EXPECT_EQ(Read("game.002").size(), 30u);
  Run("log 7");  // a pair is numbered already
  // Pair 002 is in use and the next would be 003, so the typed 7 had no effect.
  EXPECT_EQ(next_log_number, 3);

  Run("log off");
  EXPECT_FALSE(std::filesystem::exists("log.002"));
  EXPECT_FALSE(std::filesystem::exists("game.002"));
  EXPECT_TRUE(std::filesystem::exists("log.001"));
  EXPECT_EQ(Slots(), "e4 e5 Nf3");  // the game history is still read
  EXPECT_EQ(Run("log +5"), "no log file is open.\n");
  // Undo rebuilds the position from the history, which shows that the moves can still be read
  // after their file was removed.
  Run("undo");
  EXPECT_EQ(test_support::PositionText(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
}

// A title is found by a word in it, and the position comes from the setboard line that follows. An
// unknown title runs nothing, so the earlier position stays.
TEST_F(GameRecord, LoadSetsTheTitledPosition) {
  Write("positions.txt",
        "title first one\nsetboard 4k3/8/8/8/8/8/8/4K2R w K -\n"
        "title second one\nsd 3\nsetboard 4k3/8/8/8/8/8/8/R3K3 w Q -\n");
  Run("load positions.txt second");
  EXPECT_EQ(test_support::PositionText(), "4k3/8/8/8/8/8/8/R3K3 w Q -");
  Run("load positions.txt missing");
  EXPECT_EQ(test_support::PositionText(), "4k3/8/8/8/8/8/8/R3K3 w Q -");
  EXPECT_EQ(Run("load nothing.txt first"), "file does not exist.\n");
  EXPECT_EQ(Run("load positions.txt"), "usage:  input <filename> title\n");
}

// The help file is a list of sections, each closed by an <end> line. The first is shown for a bare
// "help", and the others begin with their topic in angle brackets. Brackets inside a line, as in
// "st <seconds>", are ordinary text.
TEST_F(GameRecord, HelpShowsTheFileOrOneTopic) {
  EXPECT_EQ(Run("help"), "ERROR.  Unable to open \"morvik.hlp\" -- help unavailable\n");
  std::string text = "commands:\n";
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\n";
  Write("morvik.hlp", text + "<end>\n<sd>\nsd <depth>\n<end>\n<st>\nst <seconds>\n<end>\n");
  EXPECT_EQ(Run("help"), text);
  EXPECT_EQ(Run("help st"), "st <seconds>\n");
  EXPECT_EQ(Run("help zz"), "Sorry, no help available for \"zz\"\n");
}

TEST_F(GameRecord, SwitchesAndInfo) {
  // The speech program is looked for in the working directory, which is still empty. Asking for
  // speech without it must leave the switch off.
  EXPECT_EQ(Run("speech on"), "ERROR.  speech program ./Speak not found\nAudio output disabled\n");
  EXPECT_EQ(driver.speech_enabled, 0);
  Write("Speak", "#!/bin/sh\n");
  // A newly written text file has no execute permission, so it is added before the second try.
  std::filesystem::permissions("Speak", std::filesystem::perms::owner_all);
  EXPECT_EQ(Run("speech on"), "Audio output enabled\n");
  EXPECT_EQ(Run("speech"), "usage:  speech on|off\n");
  EXPECT_EQ(Run("speech off"), "Audio output disabled\n");
  EXPECT_EQ(Run("alarm off"), "");
  EXPECT_EQ(Run("alarm x"), "usage:  alarm on|off\n");
  Run("alarm on");
  EXPECT_EQ(Run("batch on"), "");
  EXPECT_EQ(driver.batch_enabled, 1);
  Run("batch off");
  EXPECT_EQ(driver.batch_enabled, 0);
  EXPECT_EQ(Run("batch"), "usage:  batch on|off\n");

  const std::string info = Run("info");
  // Only the start is compared, as the hash table size that follows depends on the current
  // settings.
  EXPECT_EQ(info.rfind("Morvik version 22.8 QX\nhash table memory =      ", 0), 0u) << info;
  EXPECT_NE(info.find("EGTB cache memory =         1M bytes.\n"), std::string::npos);
  EXPECT_NE(info.find("frequency (freq)..............1.00\nstatic evaluation (eval)......0.10\n"
                      "learning (learn)..............1.00\n"),
            std::string::npos);
  // The time control part of "info" must follow a later change of level.
  Run("level 0 5 3");
  EXPECT_NE(Run("info").find("\n game/5 minutes primary time control\nincrement 3 seconds.\n"), std::string::npos);
}

// The file is created under the first 127 characters of the long name. If the command cut the name
// instead of refusing it, that file would open and e4 would appear in the history.
TEST_F(GameRecord, FileNamesLongerThanAWordAreRefused) {
  const std::string name(150, 'a');
  Write(name.substr(0, 127), "1. e4\n");
  EXPECT_EQ(Run("read " + name), "ERROR.  a file name holds at most 127 characters\n");
  EXPECT_EQ(Slots(), "");
}

}  // namespace
