// The annotate commands in a session with the real binary: refused while the engine searches
// its move, run once it is idle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine_process.h"

namespace {

TEST(AnnotateSession, RefusedDuringTheEnginesSearchAndRunWhenIdle) {
  EngineProcess engine(EngineWith());
  engine.WriteFile("g.pgn", "1. e4 e5 *\n");
  engine.ReadThrough("White(1): ");
  engine.Send("xboard");
  engine.Send("protover 2");
  engine.ReadThrough("feature done=1\n");
  // The refusal is an informational message, which xboard mode keeps off unless asked.
  for (const char* line : {"new", "easy", "display general", "st 30", "go", "annotate g.pgn w 1 0.5 1"})
    engine.Send(line);
  engine.ReadThrough("command not legal now.\n");
  engine.Send("?");
  engine.ReadThrough("move ");
  engine.Send("ping 1");
  engine.ReadThrough("pong 1\n");
  const std::filesystem::path output = std::filesystem::path(engine.Directory()) / "g.pgn.can";
  EXPECT_FALSE(std::filesystem::exists(output));

  engine.Send("force");
  engine.Send("sd 2");
  engine.Send("annotate g.pgn w 1 0.5 1");
  engine.Send("ping 2");
  engine.ReadThrough("pong 2\n");
  EXPECT_TRUE(std::filesystem::exists(output));
  EXPECT_NE(engine.ReadFile("g.pgn.can").find("  1.      e4"), std::string::npos);
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
