// Test-only access to the toolkit's outside oracles (pgn-extract, chess.js under node) and to
// the fixtures made from them once per build folder: the two shared game collections as
// pgn-extract's EPD positions and SAN movetext, and chess.js's answers about them.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace test_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The shell's exit code (-1 when it did not end within the limit or by itself).
inline int RunShell(const std::string& command) { return RunCommand(command).ExitCode(); }

// The program's path, looked for on PATH and then in the given folders; "" when absent.
inline std::string FindProgram(const std::string& name, std::initializer_list<const char*> extra = {}) {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("PATH")) {
    std::stringstream list(path);
    for (std::string folder; std::getline(list, folder, ':');) folders.push_back(folder);
  }
  for (const char* folder : extra) folders.push_back(folder);
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "/" + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

inline std::string PgnExtract() { return FindProgram("pgn-extract", {"/usr/games"}); }

inline std::string OracleScripts() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "oracle").string();
}

// node, when chess.js is installed beside the scripts (npm install in tests/oracle).
inline std::string ChessJsNode() {
  if (!std::filesystem::exists(OracleScripts() + "/node_modules/chess.js/package.json")) return "";
  return FindProgram("node");
}

// A file kept in the build folder: made once by make(path to write) under a lock of its own,
// so that test programs running side by side wait for the first; "" when it cannot be made.
inline std::string CachedBuildFile(const std::string& name, const std::function<bool(const std::string&)>& make) {
  const std::filesystem::path folder = std::filesystem::path(MORVIK_BINARY).parent_path() / "epd_oracle_cache";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::string path = (folder / name).string();
  const int lock = open((path + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (lock < 0) return "";
  flock(lock, LOCK_EX);
  if (!std::filesystem::exists(path)) {
    const std::string part = path + ".part";
    std::filesystem::remove_all(part, error);
    if (make(part)) std::filesystem::rename(part, path, error);
    else std::filesystem::remove_all(part, error);
  }
  const bool made = std::filesystem::exists(path);
  flock(lock, LOCK_UN);
  close(lock);
  return made ? path : "";
}

// A short name for the contents of the files a cached file is made from, so that a change to
// any of them makes it anew.
inline std::string ContentKey(std::initializer_list<std::string> paths) {
  std::string contents;
  for (const std::string& path : paths) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    contents += text.str() + '\0';
  }
  char key[24];
  std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(contents));
  return key;
}

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The first four fields of an EPD line.
inline std::string FourFields(const std::string& line) {
  std::istringstream words(line);
  std::string field, fields;
  for (int i = 0; i < 4 && words >> field; ++i) fields += (i ? " " : "") + field;
  return fields;
}

// The 848 games of the two shared collections as pgn-extract reads them.
struct GameFixture {
  std::vector<std::vector<std::string>> positions;  // per game, every position from the first
  std::vector<std::vector<std::string>> moves;      // per game, the SAN moves
  std::vector<std::string> results;                 // per game, the result token
  std::string positions_file;                       // every position, one EPD line each, no blank lines
  size_t position_count = 0;
};

inline std::string CollectionPath(const char* name) { return std::string(MORVIK_DATA_DIR) + "/pgn/" + name; }

inline std::string SharedCollections() {
  return Quoted(CollectionPath("london1851.pgn")) + " " + Quoted(CollectionPath("capablanca.pgn"));
}

// Fills the fixture; "" on success, else why it cannot be had (a failure of pgn-extract also
// fails the test).
inline std::string LoadGameFixture(GameFixture* fixture) {
  const std::string tool = PgnExtract();
  if (tool.empty()) return "pgn-extract is not installed (.ci/install-deps installs it)";
  if (!std::filesystem::is_directory(MORVIK_DATA_DIR)) return "no shared test data at " MORVIK_DATA_DIR;
  const std::string key = ContentKey({CollectionPath("london1851.pgn"), CollectionPath("capablanca.pgn")});
  const std::string games = CachedBuildFile("games-" + key + ".epd", [&](const std::string& out) {
    return RunShell(Quoted(tool) + " -Wepd -s -o " + Quoted(out) + " " + SharedCollections()) == 0;
  });
  const std::string movetext = CachedBuildFile("games-" + key + ".san", [&](const std::string& out) {
    return RunShell(Quoted(tool) + " -Wsan --notags -C -N -V -w 100000 -s -o " + Quoted(out) + " " +
                    SharedCollections()) == 0;
  });
  fixture->positions_file = CachedBuildFile("positions-" + key + ".epd", [&](const std::string& out) {
    std::ofstream file(out, std::ios::binary);
    for (const std::string& line : ReadLines(games))
      if (!line.empty()) file << line << "\n";
    return static_cast<bool>(file);
  });
  if (games.empty() || movetext.empty() || fixture->positions_file.empty()) {
    ADD_FAILURE() << "pgn-extract could not make the fixture";
    return "pgn-extract failed";
  }
  fixture->positions.assign(1, {});
  for (const std::string& line : ReadLines(games)) {
    if (line.empty()) {
      if (!fixture->positions.back().empty()) fixture->positions.emplace_back();
      continue;
    }
    fixture->positions.back().push_back(line);
    ++fixture->position_count;
  }
  if (fixture->positions.back().empty()) fixture->positions.pop_back();
  for (const std::string& line : ReadLines(movetext)) {
    if (line.empty()) continue;
    std::istringstream tokens(line);
    std::vector<std::string> moves;
    std::string result;
    for (std::string token; tokens >> token;) {
      if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") result = token;
      else if (token.find_first_not_of("0123456789.") != std::string::npos) moves.push_back(token);
    }
    fixture->moves.push_back(moves);
    fixture->results.push_back(result);
  }
  return "";
}

}  // namespace test_support
