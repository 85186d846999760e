// The annotate commands in a session with the real binary: their answers to missing words,
// files that cannot be opened and a bad colour, refused while the engine searches its move, run
// once it is idle, and ended by "quit" in the middle of a search.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine_process.h"

namespace {

TEST(AnnotateSession, UsageFilesThatCannotBeOpenedAndABadColour) {
  EngineProcess engine(EngineWith());
  engine.WriteFile("g.pgn", "1. e4 e5 *\n");
  engine.WriteFile("g.pgn.can", "kept\n");
  std::filesystem::create_directory(std::filesystem::path(engine.Directory()) / "g.pgn.html");
  engine.ReadThrough("White(1): ");
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"annotate g.pgn w 1 0.5", "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n"},
      {"annotatet g.pgn", "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n"},
      {"annotate missing.pgn w 1 0.5 1", "unable to open missing.pgn for input\n"},
      {"annotateh g.pgn w 1 0.5 1", "unable to open g.pgn.html for output\n"},
      {"annotate g.pgn x 1 0.5 1", "invalid color specification, retry\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    engine.Send(c.line);
    // Each answer stands alone on its line, behind the prompt.
    EXPECT_EQ(engine.ReadThrough(c.answer), c.answer);
    engine.ReadThrough("White(1): ");
  }
  EXPECT_EQ(engine.Finish(), 0);
  EXPECT_EQ(engine.ReadFile("g.pgn.can"), "kept\n");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(engine.Directory()) / "g.pgn.tex"));
}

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

TEST(AnnotateSession, QuitDuringASearchEndsTheRunWithAWholeFileAndThenTheProgram) {
  // Half a minute a search: "quit" must not wait for the rest (an interface session, where
  // input is read during searches).
  EngineProcess engine(EngineWith(), 15000);
  engine.WriteFile("g.pgn", "[White \"A\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n");
  engine.Send("xboard");
  engine.Send("annotateh g.pgn wb 1-999 0 30");
  engine.ReadThrough("Searching all legal moves.");
  engine.Send("quit");
  EXPECT_EQ(engine.Finish(), 0);
  const std::string html = engine.ReadFile("g.pgn.html");
  EXPECT_NE(html.find("[White \"A\"]<br>"), std::string::npos) << html;
  EXPECT_NE(html.find("  1.      e4"), std::string::npos) << html;
  EXPECT_EQ(html.find("Nc6"), std::string::npos) << html;  // the game ends at the search cut short
  EXPECT_NE(html.find("\n       * <br>\n"), std::string::npos) << html;
  EXPECT_NE(html.find("</HTML>\n"), std::string::npos) << html;
}

}  // namespace
