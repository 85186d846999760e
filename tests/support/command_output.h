// Test-only: what a shell command writes to its standard output. The command runs as
// RunCommand runs it: nothing it starts outlives it.
#pragma once
#include <string>

#include "support/child_process.h"

namespace test_support {

inline std::string CommandText(const std::string& command) {
  std::string text;
  RunCommand(command, kDefaultCommandLimit, &text);
  return text;
}

}  // namespace test_support
