// Test-only capture of standard output: file descriptor 1 points at a temporary file while
// the object lives; Text() flushes stdout and returns everything written so far.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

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

// A command handler that takes the words of its line (words[0] is the command word).
using WordCommand = int (*)(int word_count, const char* const* words);

// What the command prints for these words; its result goes to *result when asked for.
inline std::string CommandOutput(WordCommand command, std::initializer_list<const char*> words,
                                 int* result = nullptr) {
  std::vector<const char*> list(words);
  int answer = 0;
  std::string text = OutputOf([&] { answer = command(static_cast<int>(list.size()), list.data()); });
  if (result) *result = answer;
  return text;
}

}  // namespace test_support
