// The tablebases through the real binary: the tablebase line, a game of best table moves,
// and the end of the program at a damaged table file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine_process.h"
#include "support/tb_packed_writer.h"
#include "support/tb_setup.h"

namespace {

using test_support::TempDirectory;

// Runs the engine on endgame tables and judges it by its printed text. Tables are given through
// MORVIK_TB_PATH or the tbpath command, and egtb then reports how many pieces the found files
// cover or, once a position is set, shows the mate line. Two tests use the packed fixture tables,
// while the others fill a temporary directory with damaged or unreadable files. Output is read up
// to each prompt before the next command where a reply is checked, so that one reply is not taken
// for another.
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
  // With a king and queen against a bare king on the board, the same egtb command now answers with
  // moves instead of the file count.
  engine.Send("setboard 8/8/8/5k2/8/8/1Q6/K7 w - -");
  engine.ReadThrough("White(1): ");
  engine.Send("egtb");
  std::string line = engine.ReadThrough("White(1): ");
  EXPECT_EQ(engine.Finish(), 0);
  // The line may be broken across rows. With newlines turned into blanks, " 10. Q" is found even
  // when the move number starts a row.
  for (char& c : line)
    if (c == '\n') c = ' ';
  // The table's length: mate in ten.
  EXPECT_NE(line.find(" 10. Q"), std::string::npos) << line;
  // Together with the check above this fixes the length from both sides: there is a tenth move and
  // no eleventh.
  EXPECT_EQ(line.find(" 11. "), std::string::npos) << line;
  EXPECT_NE(line.find("# "), std::string::npos) << line;
  EXPECT_EQ(CountOf(line, "#"), 1) << line;
}

// Each "go" plays one half-move for the side to move, so the engine answers itself until the
// result appears. The length is exact only if both sides keep to best table moves: a slip by White
// lengthens the game, and one by Black shortens it.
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
  // The mate needs 65 half-moves; the limit of 120 ends a game that makes no progress.
  while (engine.Output().find(result) == std::string::npos && half_moves < 120) {
    engine.Send("go");
    // An empty answer means the awaited text did not come, so the loop stops instead of sending
    // more moves.
    if (engine.ReadThrough("time used:").empty()) break;
    half_moves++;
  }
  EXPECT_EQ(engine.Finish(), 0);
  ASSERT_NE(engine.Output().find(result), std::string::npos) << "no mate after " << half_moves << " moves";
  EXPECT_EQ(half_moves, 2 * 33 - 1) << "33 moves of White, 32 of Black";
}

// A damaged table must stop the program with exit status 1 and a message naming the file, whether
// the fault shows in the size or in the contents.
TEST(TablebaseGame, DamagedTableFileEndsTheProgram) {
  struct Damage {
    const char* what;
    const char* file;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const uint64_t kqk = test_support::EntryCount("kqk", 0);
  std::vector<uint8_t> broken = test_support::PackZeroTable(kqk);
  // Flipping a single bit leaves the file length as it was, so only the contents can give the
  // damage away.
  broken[90] ^= 0x40;
  // The plain file is one byte short of one byte per entry.
  const Damage cases[] = {
      {"plain file of the wrong size", "kqk.nbw", std::vector<uint8_t>(kqk - 1, 0), "corrupted"},
      {"checksum", "kqk.nbw.emd", broken, " - file broken"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case keeps the damaged file of one out of the scan of the next.
    TempDirectory dir;
    test_support::WriteBytes(dir / c.file, c.bytes);
    EngineProcess engine(EngineWith({}, {{"MORVIK_TB_PATH", dir.Path()}}));
    engine.ReadThrough("White(1): ");
    engine.Send("egtb");
    EXPECT_EQ(engine.Finish(), 1);
    const std::string& output = engine.Output();
    // The message and the file name are searched from this mark on, so earlier output cannot
    // satisfy the checks.
    const size_t fault = output.find("*** ");
    ASSERT_NE(fault, std::string::npos) << output;
    EXPECT_NE(output.find(c.message, fault), std::string::npos) << output;
    EXPECT_NE(output.find(dir / c.file, fault), std::string::npos) << output;
  }
}

// A table file that is a FIFO nobody writes to is refused with a message, and the tables
// beside it are found all the same; its open would otherwise hold the scan for ever.
TEST(TablebaseGame, ATableFileThatIsNoRegularFileIsRefused) {
  const std::string plain = test_support::FixtureTables("plain");
  MORVIK_NEED_FIXTURES(plain);
  TempDirectory dir;
  // Both sides' files of the queen's table are linked, which also shows that a symbolic link to a
  // regular file is accepted.
  for (const char* side : {"kqk.nbw", "kqk.nbb"})
    ASSERT_EQ(symlink((plain + "/" + side).c_str(), (dir / side).c_str()), 0);
  // One FIFO has a plain table's name and the other a packed one's, so both kinds of name are
  // tried.
  ASSERT_EQ(mkfifo((dir / "krk.nbw").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "kpk.nbw.emd").c_str(), 0600), 0);
  EngineProcess engine(EngineWith());
  engine.ReadThrough("White(1): ");
  engine.Send("tbpath " + dir.Path());
  engine.ReadThrough("White(1): ");
  engine.Send("egtb");
  const std::string output = engine.ReadThrough("White(1): ");
  EXPECT_NE(output.find("*** Unable to read " + (dir / "krk.nbw") + " - not a regular file\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("*** Unable to read " + (dir / "kpk.nbw.emd") + " - not a regular file\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("3 piece tablebase files found"), std::string::npos) << output;
  // The queen's table is there: its mate line is shown.
  engine.Send("setboard 8/8/8/5k2/8/8/1Q6/K7 w - -");
  engine.ReadThrough("White(1): ");
  engine.Send("egtb");
  EXPECT_NE(engine.ReadThrough("White(1): ").find("#"), std::string::npos);
  EXPECT_EQ(engine.Finish(), 0);
}

}  // namespace
