// The shared test data (game collections, test suites) lives beside the repository.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Skips the test, saying why, in a checkout that has no shared data beside it.
#define REQUIRE_SHARED_DATA()                                                       \
  do {                                                                              \
    if (!std::filesystem::is_directory(MORVIK_DATA_DIR))                            \
      GTEST_SKIP() << "no shared test data at " MORVIK_DATA_DIR                     \
                   << " (configure with -DMORVIK_DATA_DIR=<folder>)";               \
  } while (0)

namespace test_support {

// Every line with a placement of the shared EPD suites, suite by suite.
inline std::vector<std::string> SharedSuitePositions() {
  std::vector<std::string> positions;
  const std::filesystem::path folder = std::filesystem::path(MORVIK_DATA_DIR) / "epd";
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.path().extension() != ".epd") continue;
    std::ifstream in(item.path());
    for (std::string line; std::getline(in, line);)
      if (line.find('/') != std::string::npos) positions.push_back(line);
  }
  return positions;
}

}  // namespace test_support
