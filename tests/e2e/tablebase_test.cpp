// The tablebases through the real binary: the tablebase line, a game of best table moves,
// and the end of the program at a damaged table file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "support/tb_packed_writer.h"
#include "support/tb_setup.h"

namespace {

using test_support::TempDirectory;

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

TEST(TablebaseGame, EgtbShowsTheMateLineOfAQueen) {
  const std::string packed = test_support::FixtureTables("packed");
  MORVIK_NEED_FIXTURES(packed);
  EngineProcess engine(EngineWith({}, {{"MORVIK_TB_PATH", packed}}));
  engine.ReadThrough("White(1): ");
  engine.Send("egtb");
  EXPECT_NE(engine.ReadThrough("White(1): ").find("4 piece tablebase files found"), std::string::npos);
  engine.Send("setboard 8/8/8/5k2/8/8/1Q6/K7 w - -");
  engine.ReadThrough("White(1): ");
  engine.Send("egtb");
  std::string line = engine.ReadThrough("White(1): ");
  EXPECT_EQ(engine.Finish(), 0);
  for (char& c : line)
    if (c == '\n') c = ' ';
  // The table's length: mate in ten.
  EXPECT_NE(line.find(" 10. Q"), std::string::npos) << line;
  EXPECT_EQ(line.find(" 11. "), std::string::npos) << line;
  EXPECT_NE(line.find("# "), std::string::npos) << line;
  EXPECT_EQ(CountOf(line, "#"), 1) << line;
}

TEST(TablebaseGame, EnginePlayingBothSidesOfBishopAndKnightMatesInThirtyThree) {
  const std::string packed = test_support::FixtureTables("packed");
  MORVIK_NEED_FIXTURES(packed);
  EngineProcess engine(EngineWith({}, {{"MORVIK_TB_PATH", packed}}), 120000);
  engine.ReadThrough("White(1): ");
  engine.Send("egtb");
  engine.Send("sd 6");
  engine.Send("setboard 8/8/8/8/8/1k6/8/K1B3N1 w - -");
  const char* result = "1-0 {White mates}";
  int half_moves = 0;
  while (engine.Output().find(result) == std::string::npos && half_moves < 120) {
    engine.Send("go");
    if (engine.ReadThrough("time used:").empty()) break;
    half_moves++;
  }
  EXPECT_EQ(engine.Finish(), 0);
  ASSERT_NE(engine.Output().find(result), std::string::npos) << "no mate after " << half_moves << " moves";
  EXPECT_EQ(half_moves, 2 * 33 - 1) << "33 moves of White, 32 of Black";
}

TEST(TablebaseGame, DamagedTableFileEndsTheProgram) {
  struct Damage {
    const char* what;
    const char* file;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const uint64_t kqk = test_support::EntryCount("kqk", 0);
  std::vector<uint8_t> broken = test_support::PackZeroTable(kqk);
  broken[90] ^= 0x40;
  const Damage cases[] = {
      {"plain file of the wrong size", "kqk.nbw", std::vector<uint8_t>(kqk - 1, 0), "corrupted"},
      {"checksum", "kqk.nbw.emd", broken, " - file broken"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    test_support::WriteBytes(dir / c.file, c.bytes);
    EngineProcess engine(EngineWith({}, {{"MORVIK_TB_PATH", dir.Path()}}));
    engine.ReadThrough("White(1): ");
    engine.Send("egtb");
    EXPECT_EQ(engine.Finish(), 1);
    const std::string& output = engine.Output();
    const size_t fault = output.find("*** ");
    ASSERT_NE(fault, std::string::npos) << output;
    EXPECT_NE(output.find(c.message, fault), std::string::npos) << output;
    EXPECT_NE(output.find(dir / c.file, fault), std::string::npos) << output;
  }
}

}  // namespace
