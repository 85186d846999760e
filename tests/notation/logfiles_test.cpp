/*
 * Exercises how a log and a game history file get one common number, how their names are built and
 * how the pair is opened and closed. Each test works in its own temporary directory, reached
 * through log_dir. With next_log_number at 0, NextLogNumber searches the directory for a free
 * number and then leaves the counter one past it; OpenNextLogPair takes its number the same way
 * and sets the two global streams. Those globals outlive a test, so they are reset around each
 * one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "notation/emit.h"
#include "notation/logfiles.h"

namespace {

// A fresh, empty log directory per test; the log settings as at start-up.
class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so dir_ must be a writable copy of the template
    // and holds the real path afterwards.
    strcpy(dir_, "/tmp/morvik_logs_XXXXXX");
    ASSERT_NE(mkdtemp(dir_), nullptr);
    strcpy(log_dir, dir_);
    next_log_number = 0;
  }
  void TearDown() override {
    // Closes the streams before their directory is removed, and keeps an open pair from leaking
    // into the next test.
    CloseLogPair();
    std::string command = std::string("rm -rf ") + dir_;
    ASSERT_EQ(system(command.c_str()), 0);
    strcpy(log_dir, ".");
    next_log_number = 0;
  }
  // The number is padded to three digits, as in the names under test: Touch("log", 1) creates
  // log.001.
  void Touch(const char* name, int number) {
    char path[256];
    snprintf(path, sizeof path, "%s/%s.%03d", dir_, name, number);
    FILE* f = fopen(path, "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  bool Exists(const char* name, int number) {
    char path[256];
    snprintf(path, sizeof path, "%s/%s.%03d", dir_, name, number);
    return access(path, F_OK) == 0;
  }
  char dir_[64];
};

TEST_F(LogFileTest, FirstNumberIsTheLowestFreeOne) {
  EXPECT_EQ(NextLogNumber(), 1);
  EXPECT_EQ(next_log_number, 2);
  EXPECT_EQ(NextLogNumber(), 2);
}

// With 1 and 3 taken, the first call returns 2 and sets the counter to 3. The next call must look
// at the disk again, or it would hand out 3.
TEST_F(LogFileTest, GapsAreFilledFirstAndLaterNumbersStepOverOldLogs) {
  Touch("log", 1);
  Touch("log", 3);
  EXPECT_EQ(NextLogNumber(), 2);
  // 3 belongs to an earlier run: it is not overwritten.
  EXPECT_EQ(NextLogNumber(), 4);
  EXPECT_EQ(NextLogNumber(), 5);
}

TEST_F(LogFileTest, AllOfOneToTwoNinetyNinePresentGivesThreeHundred) {
  for (int n = 1; n <= 299; n++) Touch("log", n);
  EXPECT_EQ(NextLogNumber(), 300);
  EXPECT_EQ(NextLogNumber(), 301);
}

TEST_F(LogFileTest, EitherFileOfAPairTakesItsNumber) {
  // There is no log.001 here, only game.001, yet 1 counts as used, so an old game history is not
  // overwritten.
  Touch("game", 1);
  EXPECT_EQ(NextLogNumber(), 2);
}

// A second engine started in the same directory never shares the first one's pair.
TEST_F(LogFileTest, TwoEnginesInOneDirectoryTakeTwoPairs) {
  ASSERT_EQ(OpenNextLogPair(), LogPairOpened);
  EXPECT_EQ(std::string(log_file_name), std::string(dir_) + "/log.001");
  FILE* first_log = console_log_stream;
  FILE* first_game = game_history_stream;
  // OpenNextLogPair closes the pair held in these globals, so clearing them keeps the first files
  // open. TearDown can no longer reach them either, which is why they are closed by hand below.
  console_log_stream = game_history_stream = nullptr;  // the first engine keeps its files open
  next_log_number = 0;
  ASSERT_EQ(OpenNextLogPair(), LogPairOpened);
  EXPECT_EQ(std::string(game_file_name), std::string(dir_) + "/game.002");
  fclose(first_log);
  fclose(first_game);
}

// A counter that is not 0 is taken as the starting number, with no search from 1: 42 is returned
// although 1 is free.
TEST_F(LogFileTest, PresetNumberIsUsed) {
  next_log_number = 42;
  EXPECT_EQ(NextLogNumber(), 42);
  EXPECT_EQ(NextLogNumber(), 43);
}

TEST_F(LogFileTest, OpeningThePairCreatesBothFilesWithOneNumber) {
  Touch("log", 1);
  ASSERT_EQ(OpenNextLogPair(), LogPairOpened);
  EXPECT_EQ(std::string(log_file_name), std::string(dir_) + "/log.002");
  EXPECT_EQ(std::string(game_file_name), std::string(dir_) + "/game.002");
  ASSERT_NE(console_log_stream, nullptr);
  ASSERT_NE(game_history_stream, nullptr);
  EmitText(MessageGeneral, "into the log\n");
  // The game history is read back as well as written.
  fprintf(game_history_stream, "%9s\n", "e4");
  // A stream open for both reading and writing needs a repositioning call between a write and a
  // read; this one also goes back to the first slot.
  rewind(game_history_stream);
  char slot[16] = "";
  // "%9s\n" makes a slot of 10 characters. The array starts zeroed, so the text is terminated
  // after the read.
  ASSERT_EQ(fread(slot, 1, 10, game_history_stream), 10u);
  EXPECT_STREQ(slot, "       e4\n");
  // The next pair closes this one and takes the next number.
  ASSERT_EQ(OpenNextLogPair(), LogPairOpened);
  EXPECT_TRUE(Exists("log", 3));
  EXPECT_TRUE(Exists("game", 3));
  FILE* first = fopen((std::string(dir_) + "/log.002").c_str(), "r");
  ASSERT_NE(first, nullptr);
  char line[64] = "";
  ASSERT_NE(fgets(line, sizeof line, first), nullptr);
  fclose(first);
  EXPECT_STREQ(line, "into the log\n");
}

TEST_F(LogFileTest, DirectoryTooLongForTheNamesIsRefusedWithoutOverrun) {
  // 54 characters still fit the 64-byte names with a three-digit number.
  std::string fits = std::string(dir_) + "/" + std::string(54 - strlen(dir_) - 1, 'd');
  // The longer name is the game file's: 54 + 9 for "/game.001" is 63, which with the terminator
  // fills the 64 bytes.
  ASSERT_EQ(fits.size(), 54u);
  ASSERT_EQ(mkdir(fits.c_str(), 0700), 0);
  strcpy(log_dir, fits.c_str());
  ASSERT_EQ(OpenNextLogPair(), LogPairOpened);
  EXPECT_EQ(strlen(game_file_name), 63u);
  CloseLogPair();

  std::string too_long = fits + "e";
  ASSERT_EQ(mkdir(too_long.c_str(), 0700), 0);
  strcpy(log_dir, too_long.c_str());
  // With 55 characters the log name would still fit at 63, but the game name would not. The pair
  // is refused as a whole and both names are left empty.
  EXPECT_EQ(BuildLogNames(1), 0);
  EXPECT_STREQ(log_file_name, "");
  EXPECT_STREQ(game_file_name, "");
  next_log_number = 0;
  EXPECT_EQ(OpenNextLogPair(), LogPairNoHistory);
  EXPECT_EQ(console_log_stream, nullptr);
  EXPECT_EQ(game_history_stream, nullptr);
  // Nothing was created under a cut name either.
  std::string cut = std::string(too_long) + "/log.00";
  EXPECT_NE(access(cut.substr(0, 63).c_str(), F_OK), 0);

  // The longest text log_dir can hold with its terminator.
  std::string longest(kLogDirRoom - 1, 'x');
  strcpy(log_dir, longest.c_str());
  EXPECT_EQ(BuildLogNames(999), 0);
}

TEST_F(LogFileTest, MissingDirectoryLeavesNoLogAndReportsTheHistory) {
  strcpy(log_dir, (std::string(dir_) + "/absent").c_str());
  EXPECT_EQ(NextLogNumber(), 1);
  // The call above moved the counter on, so it is reset to make the opening search from the start
  // again.
  next_log_number = 0;
  EXPECT_EQ(OpenNextLogPair(), LogPairNoHistory);
  EXPECT_EQ(console_log_stream, nullptr);
}

}  // namespace
