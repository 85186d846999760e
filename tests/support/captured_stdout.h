// Test-only capture of standard output: file descriptor 1 points at a temporary file while
// the object lives; Text() flushes stdout and returns everything written so far.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/commands/handlers.h"

namespace test_support {

class CapturedStdout {
 public:
  CapturedStdout() {
    std::fflush(stdout);
    std::strcpy(path_, "/tmp/morvik_capture_XXXXXX");
    int fd = mkstemp(path_);
    saved_fd_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~CapturedStdout() {
    std::fflush(stdout);
    dup2(saved_fd_, STDOUT_FILENO);
    close(saved_fd_);
    unlink(path_);
  }
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  std::string Text() const {
    std::fflush(stdout);
    return Peek();
  }
  // What has reached the file, without flushing: text still in stdout's buffer is not seen.
  std::string Peek() const {
    std::string text;
    FILE* f = std::fopen(path_, "rb");
    if (!f) return text;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
    std::fclose(f);
    return text;
  }

 private:
  char path_[64];
  int saved_fd_;
};

// What run writes to standard output. Test failures reported inside run land in the
// capture too, so make the checks on the result afterwards.
inline std::string OutputOf(const std::function<void()>& run) {
  CapturedStdout out;
  run();
  return out.Text();
}

// What the command handler prints for these words (words[0] is the command word); its
// answer goes to *result when asked for.
inline std::string CommandOutput(CommandHandler handler, std::initializer_list<const char*> words,
                                 CommandResult* result = nullptr, SearchBlock* block = nullptr) {
  std::vector<const char*> list(words);
  CommandResult answer = CommandDone;
  std::string text = OutputOf([&] { answer = handler(block, static_cast<int>(list.size()), list.data()); });
  if (result) *result = answer;
  return text;
}

// The same for the words of a line split at blanks.
inline std::string CommandOutput(CommandHandler handler, const std::string& line, CommandResult* result = nullptr,
                                 SearchBlock* block = nullptr) {
  std::vector<std::string> split;
  for (size_t start = 0; start < line.size();) {
    const size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) split.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> list;
  for (const std::string& word : split) list.push_back(word.c_str());
  CommandResult answer = CommandDone;
  std::string text = OutputOf([&] { answer = handler(block, static_cast<int>(list.size()), list.data()); });
  if (result) *result = answer;
  return text;
}

}  // namespace test_support
