// Test-only command source: a file holding the text becomes the current source.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/input.h"

namespace test_support {

// Makes a file holding text the current source, with nothing read ahead.
inline void UseSourceText(const std::string& text) {
  char path[] = "/tmp/morvik_input_XXXXXX";
  int descriptor = mkstemp(path);
  ASSERT_GE(descriptor, 0);
  ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(descriptor);
  DiscardPendingInput();
  input.skipping_overlong_line = 0;
  SwitchCommandSource(OpenReadDescriptor(path));
  unlink(path);
}

}  // namespace test_support
