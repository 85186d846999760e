// The published move-path counts through the file processor, acn written in full.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "epd/file_processors.h"
#include "support/epd_kit.h"
#include "support/epd_oracles.h"
#include "support/text_files.h"

namespace {

using namespace test_support;

// One position with its path count at full depth and at one ply less, so that a slower build can
// drop a ply and still have a number to check.
struct PublishedCount {
  const char* epd;
  int depth;
  int64_t paths;
  int64_t paths_one_ply_less;  // what the slower sanitizer builds check
};

const PublishedCount kSuite[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 5, 4865609, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 4, 4085603, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5, 674624, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 4, 422333, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 4, 2103487, 62379},
};

// Each position goes through the file processor as a one-line file. The total handed back and the
// operations written to the output must both agree with the table.
TEST(PathCountFile, PublishedCountsComeOutAsAcn) {
  PrepareKit();
  for (const PublishedCount& c : kSuite) {
    // Depth and count have to switch together: the start array is checked as 4865609 at depth 5,
    // or as 197281 at depth 4.
    const int depth = kSanitizedBuild ? c.depth - 1 : c.depth;
    const int64_t paths = kSanitizedBuild ? c.paths_one_ply_less : c.paths;
    const std::string in = TempPath("suite.epd"), out = TempPath("suite.out");
    WriteText(in, std::string(c.epd) + " id \"suite\";\n");
    int64_t total = 0;
    ASSERT_EQ(EPDCountPathsInFile(depth, in.c_str(), out.c_str(), &total), 1) << c.epd;
    EXPECT_EQ(total, paths) << c.epd;
    EPDRecord* record = EPDParseText(ReadText(out).c_str());
    ASSERT_NE(record, nullptr);
    // Operands are compared as text, so a count has to appear with all its digits and no padding.
    // For acs only its presence is checked, since the time taken differs from run to run.
    EXPECT_STREQ(EPDFindOperationByCode(record, kOpAcd)->first_operand->text, std::to_string(depth).c_str());
    EXPECT_STREQ(EPDFindOperationByCode(record, kOpAcn)->first_operand->text, std::to_string(paths).c_str());
    EXPECT_NE(EPDFindOperationByCode(record, kOpAcs), nullptr);
    EPDFreeRecord(record);
    std::remove(in.c_str());
    std::remove(out.c_str());
  }
}

}  // namespace
