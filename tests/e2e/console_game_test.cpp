// Whole games at the console through the real binary: the engine plays both sides, one "go"
// per move, until the game ends.
#include <gtest/gtest.h>

#include <string>

#include "engine_process.h"

namespace {

struct GameCase {
  const char* fen;
  const char* result;
};

TEST(ConsoleGame, EnginePlaysBothSidesToTheEnd) {
  const GameCase cases[] = {
      {"7k/8/8/8/8/8/2Q5/K7 w - -", "1-0 {White mates}"},
      {"k7/2q5/8/8/8/8/8/7K b - -", "0-1 {Black mates}"},
  };
  for (const GameCase& c : cases) {
    SCOPED_TRACE(c.fen);
    EngineProcess engine(EngineWith(), 60000);
    engine.ReadThrough("White(1): ");
    engine.Send("sd 4");
    engine.Send(std::string("setboard ") + c.fen);
    int half_moves = 0;
    while (engine.Output().find(c.result) == std::string::npos && half_moves < 120) {
      engine.Send("go");
      if (engine.ReadThrough("time used:").empty()) break;
      half_moves++;
    }
    EXPECT_EQ(engine.Finish(), 0);
    const std::string& output = engine.Output();
    ASSERT_NE(output.find(c.result), std::string::npos) << "no result after " << half_moves << " moves";
    EXPECT_EQ(output.find("Illegal move"), std::string::npos);
    EXPECT_EQ(output.find("ERROR"), std::string::npos);

    // One 10-byte slot per half-move (a Black-to-move start leaves White's slot as a pass).
    std::string history = engine.ReadFile("game.001");
    const int passes = c.fen[std::string(c.fen).find(' ') + 1] == 'b' ? 1 : 0;
    ASSERT_EQ(history.size(), static_cast<size_t>(10 * (half_moves + passes))) << history;
    std::string log = engine.ReadFile("log.001");
    for (size_t slot = passes; slot * 10 < history.size(); slot++) {
      std::string move = history.substr(slot * 10, 9);
      move.erase(0, move.find_first_not_of(' '));
      ASSERT_FALSE(move.empty());
      EXPECT_NE(log.find(" " + move + " \n"), std::string::npos) << move;
    }
    EXPECT_NE(log.find(c.result), std::string::npos);
  }
}

}  // namespace
