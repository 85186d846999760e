// Test-only: what a shell command writes to its standard output.
#pragma once
#include <cstdio>
#include <string>

namespace test_support {

inline std::string CommandText(const std::string& command) {
  std::string text;
  std::fflush(stdout);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
  pclose(pipe);
  return text;
}

}  // namespace test_support
