// The shared test data (game collections, test suites) lives beside the repository.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

// Skips the test, saying why, in a checkout that has no shared data beside it.
#define REQUIRE_SHARED_DATA()                                                       \
  do {                                                                              \
    if (!std::filesystem::is_directory(MORVIK_DATA_DIR))                            \
      GTEST_SKIP() << "no shared test data at " MORVIK_DATA_DIR                     \
                   << " (configure with -DMORVIK_DATA_DIR=<folder>)";               \
  } while (0)
