// The "egtb" command: enabling the tables, the probe limit, scanning again while none was found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/emit.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"
#include "support/tb_packed_writer.h"
#include "support/tb_setup.h"
#include "tablebases/cache.h"
#include "tablebases/commands.h"
#include "tablebases/probe.h"

namespace {

using test_support::TempDirectory;

// Runs the "egtb" command on the root position and hands back what it printed, so that the tests
// can check both the text and the global state it leaves. While tb_ready is 0 the command scans
// tbpath; once tables are found, its argument sets tb_probe_men instead. The result of a call thus
// depends on the calls before it, and the fixture forgets the tables after each test.
std::string EgtbOutput(const std::string& tbpath, std::vector<const char*> words) {
  return test_support::OutputOf([&] {
    RunEgtbCommand(RootBlock(), white, 1, tbpath.c_str(), static_cast<int>(words.size()), words.data());
  });
}

class Egtb : public testing::Test {
 protected:
  void SetUp() override {
    test_support::PrepareEngineForTest();
    verbosity_mask = kInitialVerbosityMask;
  }
  void TearDown() override {
    test_support::ForgetTables();
    verbosity_mask = 0;
  }
};

TEST_F(Egtb, FirstCommandEnablesTheTablesItFinds) {
  TempDirectory empty, dir;
  const std::string none = EgtbOutput(empty.Path(), {"egtb", "4"});
  EXPECT_NE(none.find("EGTB access enabled\nusing tbpath=" + empty.Path() + "\n0 piece tablebase files found\n"),
            std::string::npos)
      << none;
  EXPECT_EQ(tablebase_settings.tb_ready, 0);
  EXPECT_EQ(tb_probe_men, 0);

  // One file, White's side of a four-man table, is enough to make the scan report 4 men.
  test_support::WriteBytes(dir / "kpkp.nbw.emd", test_support::PackZeroTable(test_support::EntryCount("kpkp", 0)));
  // The scan of the empty folder left tb_ready at 0, so this call scans again, and its "3" does
  // not lower the limit.
  const std::string found = EgtbOutput(dir.Path(), {"egtb", "3"});
  EXPECT_NE(found.find("4 piece tablebase files found\n"), std::string::npos) << found;
  EXPECT_NE(found.find("kb of RAM used for TB indices and decompression tables\n"), std::string::npos) << found;
  EXPECT_EQ(tablebase_settings.tb_ready, 1);
  EXPECT_EQ(tb_probe_men, 4) << "the argument of the enabling command is not read";
  EXPECT_GT(tablebase_cache.cache_slots, 0u);

  EgtbOutput(dir.Path(), {"egtb", "7"});
  // 7 is cut to 5, even though the largest table found has 4 men.
  EXPECT_EQ(tb_probe_men, 5);
  EgtbOutput(dir.Path(), {"egtb", "3", "4"});
  EXPECT_EQ(tb_probe_men, 5) << "more arguments do nothing";
  EgtbOutput(dir.Path(), {"egtb", "0"});
  EXPECT_EQ(tb_probe_men, 0);
  EXPECT_EQ(EgtbOutput(dir.Path(), {"egtb"}), "") << "the start position has no table";
}

}  // namespace
