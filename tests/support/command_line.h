// Test-only: one line through the command interpreter with the root block, and what it printed.
#pragma once
#include <cstdio>
#include <string>

#include "driver/input.h"
#include "driver/interpreter.h"
#include "search/records.h"
#include "support/captured_stdout.h"

namespace test_support {

struct CommandAnswer {
  CommandResult result;
  std::string printed;
};

inline CommandAnswer RunCommandLine(const char* line) {
  std::snprintf(input.command_line, sizeof input.command_line, "%s", line);
  CapturedStdout captured;
  const CommandResult result = ExecuteCommand(RootBlock());
  return {result, captured.Text()};
}

}  // namespace test_support
