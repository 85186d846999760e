// The outside PGN program that game files are checked against, and the output of a command.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace test_support {

// The program's path: /usr/games (where the Debian package puts it) or a folder of PATH; ""
// when it is not installed.
inline std::string PgnExtractPath() {
  std::string folders = "/usr/games";
  if (const char* path = std::getenv("PATH")) folders += std::string(":") + path;
  std::istringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    const std::string candidate = folder + "/pgn-extract";
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Everything a shell command writes to standard output.
inline std::string CommandText(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char chunk[4096];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) text.append(chunk, got);
  pclose(pipe);
  return text;
}

// A file name quoted for the shell.
inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace test_support

#define REQUIRE_PGN_EXTRACT(path)                                                    \
  const std::string path = test_support::PgnExtractPath();                           \
  if (path.empty()) GTEST_SKIP() << "pgn-extract is not installed (.ci/install-deps)"
