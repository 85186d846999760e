// The score breakdown through the real binary: the start position is symmetric.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// Asks the engine for its score breakdown of the start position and checks the table as text. Rows
// pass through one loop: the total row must contain 0.05, and each group row is split at its bars
// into three White and three Black numbers that must cancel out. At least eight groups and the
// total must have been seen, so an empty or unparsed table cannot pass.
TEST(Score, StartPositionGroupsAreMirroredAndTotalIsTheSideToMoveBonus) {
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("score");
  std::string output = engine.ReadThrough("White(1): ");
  EXPECT_EQ(engine.Finish(), 0);

  std::istringstream lines(output);
  std::string line;
  int groups = 0;
  bool total_seen = false;
  while (std::getline(lines, line)) {
    if (line.rfind("total....", 0) == 0) {
      EXPECT_NE(line.find("0.05"), std::string::npos) << line;
      total_seen = true;
      continue;
    }
    size_t bar = line.find('|');
    if (bar == std::string::npos || line.find("comp") != std::string::npos) continue;
    // name....  value  |  white comp mg eg  |  black comp mg eg  |
    std::string white_part = line.substr(bar + 1, line.find('|', bar + 1) - bar - 1);
    // This part still holds the closing bar; reading doubles stops there, which leaves three
    // values.
    std::string black_part = line.substr(line.find('|', bar + 1) + 1);
    std::istringstream w(white_part), b(black_part);
    std::vector<double> white_values, black_values;
    for (double v; w >> v;) white_values.push_back(v);
    for (double v; b >> v;) black_values.push_back(v);
    ASSERT_EQ(white_values.size(), 3u) << line;
    ASSERT_EQ(black_values.size(), 3u) << line;
    for (int i = 0; i < 3; i++) EXPECT_DOUBLE_EQ(white_values[i], -black_values[i]) << line;
    groups++;
  }
  EXPECT_GE(groups, 8) << output;
  EXPECT_TRUE(total_seen) << output;
}

}  // namespace
