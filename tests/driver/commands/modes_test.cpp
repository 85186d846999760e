/*
 * Checks that exit and a failed input command leave command reading on standard input, and that
 * exit also drops the lines already read ahead.
 */
#include <gtest/gtest.h>

#include <string>

#include "driver/commands/handlers.h"
#include "driver/input.h"
#include "platform/descriptors.h"
#include "support/captured_stdout.h"
#include "support/source_text.h"

namespace {

using test_support::CommandOutput;
using test_support::UseSourceText;

TEST(ExitCommand, EmptiesTheReadAheadAndReturnsToStandardInput) {
  UseSourceText("one\ntwo\n");
  char line[kCommandLineRoom];
  // Taking "one" leaves "two" unread in the buffer, so an exit that kept pending input would show
  // up as a nonzero length.
  ASSERT_EQ(TakeInputLine(1, line), 1);
  CommandResult result = CommandNotRecognised;
  EXPECT_EQ(CommandOutput(RunExitCommand, {"exit"}, &result), "\n");
  EXPECT_EQ(result, CommandDone);
  EXPECT_EQ(input.command_source, kStandardInputDescriptor);
  EXPECT_EQ(input.pending_length, 0);
}

TEST(InputCommand, KeepsStandardInputWhenTheFileIsMissing) {
  DiscardPendingInput();
  CommandResult result = CommandNotRecognised;
  EXPECT_EQ(CommandOutput(RunInputCommand, {"input", "/nonexistent/morvik-file"}, &result), "file does not exist.\n");
  EXPECT_EQ(result, CommandDone);
  EXPECT_EQ(input.command_source, kStandardInputDescriptor);

  EXPECT_EQ(CommandOutput(RunInputCommand, {"input"}), "usage:  input <filename>\n");
}

}  // namespace
