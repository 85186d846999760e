#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "notation/emit.h"
#include "support/captured_stdout.h"
#include "support/console_log.h"

namespace {

using StdoutCapture = test_support::CapturedStdout;

// A temporary log in place of the ConsoleLog, and the default message settings.
using MessageTest = test_support::ConsoleMessageTest;

TEST_F(MessageTest, ClassMaskChoosesTheConsoleAndTheLogTakesEverything) {
  const struct {
    uint32_t mask_setting;
    uint32_t message_class;
    bool shown;
  } cases[] = {
      {0xCFF, MessageGeneral, true},   {0xCFF, MessageNodes, false}, {0xCFF, MessagePly1, false},
      {0x001, MessageGeneral, false},  {0x001, MessageTime, true},   {0x000, MessageAlways, false},
      {0xF40, MessageGeneral, false},  {0xF40, MessageAlways, true}, {0xC00, MessageAlways, true},
      {0x002, MessageChanges | MessageVariation, true},              {0x82F & 0x00F, 0x82F, true},
  };
  int index = 0;
  for (const auto& c : cases) {
    std::string console;
    {
      StdoutCapture capture;
      verbosity_mask = c.mask_setting;
      EmitText(c.message_class, "message %d %s\n", index, "text");
      console = capture.Peek();
    }
    char expected[64];
    snprintf(expected, sizeof expected, "message %d text\n", index);
    EXPECT_EQ(console, c.shown ? expected : "") << "case " << index;
    EXPECT_NE(Log().find(expected), std::string::npos) << "case " << index;
    index++;
  }
}

TEST_F(MessageTest, StandardOutputIsFlushedAfterEveryMessage) {
  std::string before, after_hidden, after_shown;
  {
    StdoutCapture capture;
    fputs("pending", stdout);  // no newline: stays in the stream buffer
    before = capture.Peek();
    verbosity_mask = 0;
    EmitText(MessageGeneral, "hidden\n");
    after_hidden = capture.Peek();
    verbosity_mask = kInitialVerbosityMask;
    EmitText(MessageGeneral, "shown without newline");
    after_shown = capture.Peek();
  }
  EXPECT_EQ(before, "");
  EXPECT_EQ(after_hidden, "pending");
  EXPECT_EQ(after_shown, "pendingshown without newline");
  // The log is flushed as well: its copy is on disk at once.
  EXPECT_EQ(Log(), "hidden\nshown without newline");
}

TEST_F(MessageTest, NoLogOpenWritesTheConsoleOnly) {
  fclose(console_log_stream);
  console_log_stream = nullptr;
  std::string console;
  {
    StdoutCapture capture;
    EmitText(MessageGeneral, "%s=%d %.2f\n", "x", 7, 1.5);
    console = capture.Peek();
  }
  EXPECT_EQ(console, "x=7 1.50\n");
}

TEST_F(MessageTest, PrintDirectBypassesTheLog) {
  std::string console;
  {
    StdoutCapture capture;
    verbosity_mask = 0;
    PrintDirect("usage:  %s\n", "something");
    console = capture.Peek();
  }
  EXPECT_EQ(console, "usage:  something\n");
  EXPECT_EQ(Log(), "");
}

TEST_F(MessageTest, HighlightIsNeverWrittenToAFileOrTheLog) {
  std::string console;
  {
    StdoutCapture capture;  // standard output is a plain file now, not a terminal
    EmitText(MessageGeneral, "%sI claim a draw.%s\n", HighlightOn(), HighlightOff());
    console = capture.Peek();
  }
  EXPECT_EQ(console, "I claim a draw.\n");
  EXPECT_EQ(Log(), "I claim a draw.\n");
}

// Standard output on a pseudo-terminal: the highlight escapes reach it, but not the log.
TEST_F(MessageTest, HighlightReachesATerminalOnlyWhileAnsiIsOn) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  dup2(slave, STDOUT_FILENO);
  EmitText(MessageGeneral, "%sclaim%s\n", HighlightOn(), HighlightOff());
  // Highlight, text and end in three messages.
  EmitText(MessageGeneral, "%s", HighlightOn());
  EmitText(MessageGeneral, "White(1): e4 ");
  EmitText(MessageGeneral, "%s", HighlightOff());
  EmitText(MessageGeneral, "\n");
  // The end as a call of its own after the message.
  EmitText(MessageGeneral, "%sstalemate\n", HighlightOn());
  HighlightOff();
  // The end evaluated before the start, as one compiler may order the arguments.
  const char* end = HighlightOff();
  const char* start = HighlightOn();
  EmitText(MessageGeneral, "%sdraw%s\n", start, end);
  start = HighlightOn();
  end = HighlightOff();
  EmitText(MessageGeneral, "%sresign%s\n", start, end);
  ansi_highlight = 0;
  EmitText(MessageGeneral, "%splain%s\n", HighlightOn(), HighlightOff());
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(slave);
  std::string seen;
  char chunk[256];
  int flags = fcntl(master, F_GETFL);
  fcntl(master, F_SETFL, flags | O_NONBLOCK);
  ssize_t got;
  while ((got = read(master, chunk, sizeof chunk)) > 0) seen.append(chunk, got);
  close(master);
  // The terminal turns "\n" into "\r\n".
  EXPECT_EQ(seen,
            "\033[30;107mclaim\r\n\033[0m"
            "\033[30;107mWhite(1): e4 \033[0m\r\n"
            "\033[30;107mstalemate\r\n\033[0m"
            "\033[30;107mdraw\r\n\033[0m"
            "\033[30;107mresign\r\n\033[0m"
            "plain\r\n");
  EXPECT_EQ(Log(), "claim\nWhite(1): e4 \nstalemate\ndraw\nresign\nplain\n");
}

}  // namespace
