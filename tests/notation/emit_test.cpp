#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "notation/emit.h"

namespace {

std::string ReadWholeFile(const char* path) {
  std::string text;
  FILE* f = fopen(path, "rb");
  if (!f) return text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
  fclose(f);
  return text;
}

// Points file descriptor 1 at a temporary file; Peek reads what has reached the file, so
// text still waiting in stdout's buffer is not seen.
class StdoutCapture {
 public:
  StdoutCapture() {
    fflush(stdout);
    strcpy(path_, "/tmp/morvik_stdout_XXXXXX");
    int fd = mkstemp(path_);
    saved_fd_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~StdoutCapture() {
    fflush(stdout);
    dup2(saved_fd_, STDOUT_FILENO);
    close(saved_fd_);
    unlink(path_);
  }
  std::string Peek() const { return ReadWholeFile(path_); }

 private:
  char path_[64];
  int saved_fd_;
};

// A temporary log in place of the ConsoleLog, and the default message settings.
class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    strcpy(log_path_, "/tmp/morvik_log_XXXXXX");
    close(mkstemp(log_path_));
    console_log_stream = fopen(log_path_, "w");
    verbosity_mask = kInitialVerbosityMask;
    ansi_highlight = 1;
  }
  void TearDown() override {
    if (console_log_stream) fclose(console_log_stream);
    console_log_stream = nullptr;
    unlink(log_path_);
    verbosity_mask = kInitialVerbosityMask;
    ansi_highlight = 1;
  }
  std::string Log() const { return ReadWholeFile(log_path_); }
  char log_path_[64];
};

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

// Runs "display" with one word and returns what reached the console.
std::string Display(const char* word) {
  const char* words[] = {"display", word};
  int result;
  std::string console;
  {
    StdoutCapture capture;
    result = RunDisplayCommand(2, words);
    console = capture.Peek();
  }
  EXPECT_EQ(result, 1) << word;
  return console;
}

TEST_F(MessageTest, DisplayWordsSwitchTheirClassesInListOrder) {
  const struct {
    const char* typed;
    uint32_t bit;
    bool set;
    const char* message;
  } cases[] = {
      {"n", MessageTime, false, "don't display time for moves played in game.\n"},  // first match: notime
      {"no", MessageTime, false, "don't display time for moves played in game.\n"},
      {"t", MessageTime, true, "display time for moves played in game.\n"},
      {"nod", MessageNodes, true, "display ply-1 node counts after each iteration.\n"},  // not nonodes
      {"non", MessageNodes, false, "don't display ply-1 node counts after each iteration.\n"},
      {"mov", MessageMoveNumbers, true, "display move numbers in variations.\n"},
      {"moves", MessageMoves, true, "display ply-1 moves as they are searched.\n"},
      {"nomoves", MessageMoves, false, "don't display ply-1 moves as they are searched.\n"},
      {"c", MessageChanges, true, "display PV each time it changes.\n"},
      {"nochanges", MessageChanges, false, "don't display PV each time it changes.\n"},
      {"var", MessageVariation, true, "display PV at end of each iteration.\n"},
      {"novariation", MessageVariation, false, "don't display PV at end of each iteration.\n"},
      {"s", MessageStats, true, "display statistics at end of each search.\n"},
      {"nos", MessageStats, false, "don't display statistics at end of each search.\n"},
      {"e", MessageExtStats, true, "display extended statistics at end of each search.\n"},
      {"noe", MessageExtStats, false, "don't display extended statistics at end of each search.\n"},
      {"p", MessagePly1, true, "display ply-1 moves/evaluations.\n"},
      {"noply1", MessagePly1, false, "don't display ply-1 moves/evaluations.\n"},
      {"g", MessageGeneral, true, "display informational messages.\n"},
  };
  for (const auto& c : cases) {
    std::string console = Display(c.typed);
    EXPECT_EQ((verbosity_mask & c.bit) != 0, c.set) << c.typed;
    EXPECT_EQ(console, c.message) << c.typed;
  }
  EXPECT_EQ(verbosity_mask & 0xC00u, 0xC00u);  // no word touches the two high bits
}

TEST_F(MessageTest, NoGeneralSilencesItselfButTheLogKeepsEverything) {
  EXPECT_EQ(Display("nogeneral"), "");
  EXPECT_EQ(verbosity_mask & MessageGeneral, 0u);
  std::string console;
  {
    StdoutCapture capture;
    EmitText(MessageGeneral, "informational\n");
    EmitText(MessageAlways, "Illegal move: %s\n", "e9");
    console = capture.Peek();
  }
  EXPECT_EQ(console, "Illegal move: e9\n");
  EXPECT_EQ(Log(), "don't display informational messages.\ninformational\nIllegal move: e9\n");
  EXPECT_EQ(Display("general"), "display informational messages.\n");
}

TEST_F(MessageTest, DisplayStarListsTheClassesThatAreOnDirectly) {
  verbosity_mask = kInitialVerbosityMask;  // everything but nodes and ply1
  std::string console = Display("*");
  EXPECT_EQ(console,
            "display time for moves\n"
            "display variation when it changes.\n"
            "display variation at end of iteration.\n"
            "display basic search stats.\n"
            "display extended search stats.\n"
            "display ply-1 moves as they are searched.\n"
            "display move numbers in variations.\n"
            "display general messages.\n");
  EXPECT_EQ(Log(), "");
  verbosity_mask = MessageNodes | MessagePly1 | 0xC00;
  EXPECT_EQ(Display("*"), "display ply-1 node counts every iteration.\ndisplay ply-1 moves and evaluations.\n");
  EXPECT_EQ(verbosity_mask, MessageNodes | MessagePly1 | 0xC00);
}

TEST_F(MessageTest, DisplayWithAnUnknownWordOrNoWord) {
  EXPECT_EQ(Display("xyz"), "");
  EXPECT_EQ(Display("timex"), "");
  EXPECT_EQ(verbosity_mask, kInitialVerbosityMask);
  EXPECT_EQ(Log(), "");
  const char* words[] = {"display"};
  EXPECT_EQ(RunDisplayCommand(1, words), 0);  // the caller draws the board
}

TEST_F(MessageTest, AnsiCommand) {
  const char* bare[] = {"ansi"};
  std::string usage;
  {
    StdoutCapture capture;
    RunAnsiCommand(1, bare);
    usage = capture.Peek();
  }
  EXPECT_EQ(usage, "usage:  ansi on|off\n");
  EXPECT_EQ(ansi_highlight, 1);
  const struct {
    const char* word;
    int before, after;
  } cases[] = {{"off", 1, 0}, {"on", 0, 1}, {"ON", 0, 0}, {"OFF", 1, 1}, {"o", 1, 1}, {"offx", 1, 1}};
  for (const auto& c : cases) {
    ansi_highlight = c.before;
    const char* words[] = {"ansi", c.word};
    std::string console;
    {
      StdoutCapture capture;
      RunAnsiCommand(2, words);
      console = capture.Peek();
    }
    EXPECT_EQ(ansi_highlight, c.after) << c.word;
    EXPECT_EQ(console, "") << c.word;
  }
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
