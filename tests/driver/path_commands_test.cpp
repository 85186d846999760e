// "logpath", "bookpath" and "tbpath": one handler, the directory its word names.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/interpreter.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "support/command_line.h"

namespace {

using test_support::RunCommandLine;

// The handler writes to the shared paths and log_dir, so the fixture copies both before a test and
// writes them back afterwards, whatever the test left in them.
class PathCommands : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = paths;
    std::snprintf(saved_log_, sizeof saved_log_, "%s", log_dir);
    // TearDown sets this to 0 and does not bring back the earlier value.
    verbosity_mask = kInitialVerbosityMask;
  }
  void TearDown() override {
    paths = saved_;
    std::snprintf(log_dir, sizeof log_dir, "%s", saved_log_);
    verbosity_mask = 0;
  }
  PathSettings saved_;
  char saved_log_[kLogDirRoom];
};

TEST_F(PathCommands, EachWordSetsItsDirectory) {
  // Each row lists all three directories expected after its line, so a word that also touched a
  // neighbour's directory would fail.
  struct Case {
    const char* line;
    const char* tb, *book, *log;
  };
  // "./TB" and "." are the starting values. In the second row "=" separates the word from its
  // value and the parentheses are dropped, while the ";" and "," between them stay as typed.
  const Case cases[] = {
      {"tbpath /tables/three", "/tables/three", ".", "."},
      {"tbpath=(/a;/b,c)", "/a;/b,c", ".", "."},
      {"bookpath /books", "./TB", "/books", "."},
      {"boo /books2", "./TB", ".", "."},  // boo runs "bookpath" but names no directory
      {"logpath /logs", "./TB", ".", "/logs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Without a fresh start for each row, "/tables/three" from the first would still be in tb_dir
    // when the "bookpath" row expects "./TB".
    paths = PathSettings{};
    std::snprintf(log_dir, sizeof log_dir, ".");
    const test_support::CommandAnswer run = RunCommandLine(c.line);
    EXPECT_EQ(run.result, CommandDone);
    EXPECT_STREQ(paths.tb_dir, c.tb);
    EXPECT_STREQ(paths.book_dir, c.book);
    EXPECT_STREQ(log_dir, c.log);
  }
}

// Nothing is changed before the commands run, so the values copied in SetUp are the ones that must
// survive.
TEST_F(PathCommands, BadListsAndMissingValuesChangeNothing) {
  const test_support::CommandAnswer unclosed = RunCommandLine("tbpath (/a;/b");
  EXPECT_EQ(unclosed.printed, "ERROR multiple paths must be enclosed in ( and )\n");
  EXPECT_STREQ(paths.tb_dir, saved_.tb_dir);
  const test_support::CommandAnswer bare = RunCommandLine("tbpath");
  EXPECT_EQ(bare.printed, "usage:  bookpath|perspath|logpath|tbpath <path>\n");
  EXPECT_STREQ(paths.tb_dir, saved_.tb_dir);
}

TEST_F(PathCommands, WhileALogIsOpenTheLogDirectoryIsKeptAndTheBookDirectoryWarns) {
  // A non-null console_log_stream stands for a log in use. The earlier stream is put back before
  // this one is closed, so the global never points to a closed file.
  FILE* log = std::tmpfile();
  FILE* saved_log = console_log_stream;
  console_log_stream = log;
  std::snprintf(log_dir, sizeof log_dir, ".");
  const test_support::CommandAnswer logpath = RunCommandLine("logpath /elsewhere");
  const test_support::CommandAnswer abbreviated = RunCommandLine("logp /other");
  const test_support::CommandAnswer bookpath = RunCommandLine("bookpath /books");
  const test_support::CommandAnswer tbpath = RunCommandLine("tbpath /tables");
  console_log_stream = saved_log;
  std::fclose(log);
  EXPECT_EQ(logpath.printed, "ERROR -- this must be used on command line only\n");
  EXPECT_STREQ(log_dir, ".") << "the next game would open its log pair there";
  EXPECT_EQ(abbreviated.printed, "ERROR -- this must be used on command line only\n");
  EXPECT_STREQ(log_dir, ".") << "logp names no directory";
  // The same message as for "logpath", but here it is a warning: the new directory is stored all
  // the same. "tbpath" is accepted without a word.
  EXPECT_EQ(bookpath.printed, "ERROR -- this must be used on command line only\n");
  EXPECT_STREQ(paths.book_dir, "/books");
  EXPECT_EQ(tbpath.printed, "");
  EXPECT_STREQ(paths.tb_dir, "/tables");
}

}  // namespace
