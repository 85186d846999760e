/*
 * Checks how command lines are taken from the current source, a file or standard input, and how
 * the exit and input commands change that source. The tests share the global input struct and its
 * read-ahead, so pending bytes are discarded before a test sets up its own source. A file source
 * that ends hands over to standard input, and TakeAllLines uses that change as its sign to stop.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/input.h"
#include "platform/input.h"

namespace {

// Makes a file holding text the current source, with nothing read ahead.
void UseSourceText(const std::string& text) {
  // mkstemp writes the chosen name into this array, so it must be writable and not a pointer to a
  // literal.
  char path[] = "/tmp/morvik_input_XXXXXX";
  int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(descriptor);
  // Switching the source keeps what was read ahead, so without this call lines from an earlier
  // test would come out first.
  DiscardPendingInput();
  input.skipping_overlong_line = 0;
  SwitchCommandSource(OpenReadDescriptor(path));
  // The open descriptor keeps the file readable after its name is gone, so nothing is left behind
  // even when a test fails.
  unlink(path);
}

// Every line the blocking reader takes until the file source has ended.
std::vector<std::string> TakeAllLines() {
  std::vector<std::string> lines;
  char line[kCommandLineRoom];
  while (TakeInputLine(1, line) == 1) {
    lines.emplace_back(line);
    // The call that delivers the last line may already have switched back to standard input.
    // Another blocking call would then wait on the real one.
    if (input.command_source == kStandardInputDescriptor) break;
  }
  return lines;
}

struct LineCase {
  std::string text;
  std::vector<std::string> lines;
};

TEST(TakeInputLine, CutsLinesAtNewlinesAndBlanksTheFirstCarriageReturn) {
  // A carriage return turns into a blank instead of vanishing, so "e4\r\n" gives "e4 ". Only the
  // first one in a line is replaced: "a\r\rb" keeps its second.
  const LineCase cases[] = {
      {"e4\r\n", {"e4 "}},
      {"e4\nd4\n", {"e4", "d4"}},
      {"a\r\rb\n", {"a \rb"}},
      {"\n\n", {"", ""}},
      // The end of a file ends its last line.
      {"e4\nd4", {"e4", "d4"}},
  };
  for (const LineCase& c : cases) {
    UseSourceText(c.text);
    EXPECT_EQ(TakeAllLines(), c.lines) << "text: " << c.text;
    EXPECT_EQ(input.command_source, kStandardInputDescriptor);
  }
}

TEST(TakeInputLine, CutsAnOverlongLineAndDropsItsRest) {
  // More than three times the read-ahead room, so dropping the rest has to carry on over several
  // refills until the newline. The line that follows must arrive whole.
  std::string overlong(3 * kPendingRoom + 100, 'x');
  UseSourceText("first\n" + overlong + "\nnext\n");
  std::vector<std::string> lines = TakeAllLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], std::string(kPendingRoom - 1, 'x'));
  EXPECT_EQ(lines[2], "next");
}

TEST(TakeInputLine, NeverWritesPastASmallDestination) {
  UseSourceText("a-longer-line\n");
  // Room for seven characters and the terminator, so "a-longer-line" is cut to "a-longe".
  char small[8];
  ASSERT_EQ(TakeInputLine(1, small, sizeof small), 1);
  EXPECT_STREQ(small, "a-longe");
}

TEST(TakeInputLine, TakesTheSecondLineOfOneReadWithoutReadingAgain) {
  UseSourceText("go\nsd 5\n");
  char line[kCommandLineRoom];
  ASSERT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "go");
  // The source is closed now: the second line can only come from what was read ahead.
  SwitchCommandSource(kStandardInputDescriptor);
  ASSERT_EQ(TakeInputLine(0, line), 1);
  EXPECT_STREQ(line, "sd 5");
}

TEST(TakeInputLine, ALastLineWithoutNewlineOnStandardInputIsNeverTaken) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "e4\nd4", 5), 5);
  // With its last writer closed, the pipe reports its end after "d4" instead of blocking the
  // reader.
  close(ends[1]);
  // Standard input is replaced for the whole process, so the original is kept here and put back at
  // the end for the tests that follow.
  int saved = dup(kStandardInputDescriptor);
  ASSERT_GE(dup2(ends[0], kStandardInputDescriptor), 0);
  close(ends[0]);
  DiscardPendingInput();
  SwitchCommandSource(kStandardInputDescriptor);
  char line[kCommandLineRoom];
  EXPECT_EQ(TakeInputLine(1, line), 1);
  EXPECT_STREQ(line, "e4");
  // A file's end completes its last line, but on standard input the unfinished "d4" is not handed
  // out: the result is -1 and the buffer is emptied.
  EXPECT_EQ(TakeInputLine(1, line), -1);
  EXPECT_STREQ(line, "");
  dup2(saved, kStandardInputDescriptor);
  close(saved);
  DiscardPendingInput();
}

TEST(TakeInputLine, AFileSourceEndsWhereItEndedWhenItBecameTheSource) {
  // What is written to the file while it is read (the engine's own log, say) is not read.
  char path[] = "/tmp/morvik_input_XXXXXX";
  const int writer = mkstemp(path);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "one\n", 4), 4);
  DiscardPendingInput();
  SwitchCommandSource(OpenReadDescriptor(path));
  unlink(path);
  // The writer still reaches the unlinked file, so this line does follow "one" on disk. The reader
  // must stop at the length the file had at the switch.
  ASSERT_EQ(write(writer, "two\n", 4), 4);
  EXPECT_EQ(TakeAllLines(), std::vector<std::string>{"one"});
  EXPECT_EQ(input.command_source, kStandardInputDescriptor);
  close(writer);
}

TEST(RunExitCommand, EmptiesTheReadAheadAndReturnsToStandardInput) {
  UseSourceText("one\ntwo\n");
  char line[kCommandLineRoom];
  // One line is taken so that "two" is waiting in the read-ahead when exit runs. A pending length
  // of 0 afterwards shows that it was dropped.
  ASSERT_EQ(TakeInputLine(1, line), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunExitCommand(nullptr), CommandDone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
  EXPECT_EQ(input.command_source, kStandardInputDescriptor);
  EXPECT_EQ(input.pending_length, 0);
}

TEST(RunInputCommand, KeepsStandardInputWhenTheFileIsMissing) {
  DiscardPendingInput();
  // The handler takes its file name from the global command line, so the test fills that buffer
  // before calling it.
  std::snprintf(input.command_line, sizeof input.command_line, "input /nonexistent/morvik-file");
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunInputCommand(nullptr), CommandDone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "file does not exist.\n");
  EXPECT_EQ(input.command_source, kStandardInputDescriptor);

  std::snprintf(input.command_line, sizeof input.command_line, "input");
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunInputCommand(nullptr), CommandDone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "usage:  input <filename>\n");
}

}  // namespace
