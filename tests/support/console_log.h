// Test-only console log: a temporary file stands in for the log while the object lives.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "notation/emit.h"
#include "support/text_files.h"

namespace test_support {

class TemporaryConsoleLog {
 public:
  TemporaryConsoleLog() {
    std::strcpy(path_, "/tmp/morvik_log_XXXXXX");
    close(mkstemp(path_));
    console_log_stream = std::fopen(path_, "w");
  }
  ~TemporaryConsoleLog() {
    if (console_log_stream) std::fclose(console_log_stream);
    console_log_stream = nullptr;
    unlink(path_);
  }
  TemporaryConsoleLog(const TemporaryConsoleLog&) = delete;
  TemporaryConsoleLog& operator=(const TemporaryConsoleLog&) = delete;

  // What reached the log so far (every message flushes it).
  std::string Text() const { return ReadText(path_); }
  // The same, and the log starts again empty.
  std::string Take() {
    std::string text = Text();
    std::fclose(console_log_stream);
    console_log_stream = std::fopen(path_, "w");
    return text;
  }

 private:
  char path_[64];
};

// Tests of what reaches the console and the log: the message settings at their defaults before
// and after each test, and a temporary log.
class ConsoleMessageTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMessageSettings(); }
  void TearDown() override { ResetMessageSettings(); }
  std::string Log() const { return log_.Text(); }
  TemporaryConsoleLog log_;

 private:
  static void ResetMessageSettings() {
    verbosity_mask = kInitialVerbosityMask;
    ansi_highlight = 1;
  }
};

}  // namespace test_support
