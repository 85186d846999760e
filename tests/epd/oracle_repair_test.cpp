// Repairing the WAC suite: every bm and pv move that chess.js reads comes out as chess.js
// writes it, and every written variant of those pv moves comes back to the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "epd/file_processors.h"
#include "support/epd_kit.h"
#include "support/epd_oracles.h"
#include "support/shared_data.h"
#include "support/text_files.h"

namespace {

using namespace test_support;

// Splits on runs of whitespace, so an empty text gives an empty vector and the order of the words
// is kept.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Each name is the stem of an EPD file that is read from the oracle folder, and also of the
// temporary output written for it.
const char* const kVariants[] = {"coordinates", "dashes", "lower", "zero_castling", "paren_promotion",
                                 "colon_capture"};

TEST(OracleRepair, WacMovesComeOutAsChessJsWritesThem) {
  REQUIRE_SHARED_DATA();
  const std::string node = ChessJsNode();
  if (node.empty()) GTEST_SKIP() << "chess.js is not installed (npm install in tests/oracle; .ci/install-deps does it)";
  const std::string wac = std::string(MORVIK_DATA_DIR) + "/epd/wac.epd";
  const std::string script = OracleScripts() + "/repair_oracle.js";
  // The cached entry is a folder here, not a single file: the callback creates it and the node
  // script fills it with expected.txt and one EPD file per variant. Its key is built from the
  // script and the suite.
  const std::string oracle = CachedBuildFile("wac-" + ContentKey({script, wac}), [&](const std::string& folder) {
    std::filesystem::create_directories(folder);
    return RunShell(Quoted(node) + " " + Quoted(script) + " " + Quoted(wac) + " " +
                    Quoted(folder)) == 0;
  });
  ASSERT_FALSE(oracle.empty()) << "the node script failed";

  PrepareKit();
  const std::string repaired = TempPath("wac.out");
  ASSERT_EQ(EPDRepairRecordFile(wac.c_str(), repaired.c_str()), 1);
  const std::vector<std::string> lines = ReadLines(repaired);
  const std::vector<std::string> expected = ReadLines(oracle + "/expected.txt");
  ASSERT_EQ(lines.size(), 299u);
  ASSERT_EQ(expected.size(), lines.size());
  size_t moves = 0;
  // Line i of expected.txt belongs to repaired line i and holds the bm moves, a tab, then the pv
  // moves.
  for (size_t i = 0; i < lines.size(); ++i) {
    EPDRecord* record = EPDParseText(lines[i].c_str());
    ASSERT_NE(record, nullptr) << lines[i];
    const size_t tab = expected[i].find('\t');
    std::vector<std::string> bm = Words(expected[i].substr(0, tab));
    // The repaired record has its bm operands in byte order, capitals first, so the oracle's are
    // sorted the same way. The pv is a line of play and is compared in its written order.
    std::sort(bm.begin(), bm.end());
    EXPECT_EQ(OperandTexts(record, kOpBm), bm) << "WAC line " << i + 1;
    const std::vector<std::string> pv = Words(expected[i].substr(tab + 1));
    EXPECT_EQ(OperandTexts(record, kOpPv), pv) << "WAC line " << i + 1;
    moves += pv.size();
    EPDFreeRecord(record);
  }
  // A floor on the total, so that the comparisons above cannot pass on empty variations.
  EXPECT_GT(moves, 7000u);
  // The cut-off tokens at the ends of three variations stay as they are.
  for (const auto& [line, token] : {std::pair{114, "R"}, std::pair{183, "Be"}, std::pair{207, "B"}})
    EXPECT_EQ(Words(expected[line - 1]).back(), token) << "WAC." << line;

  // The whole line is compared here, not just the moves, so a variant file has to repair to the
  // very text that the original suite gave.
  for (const char* variant : kVariants) {
    const std::string out = TempPath(std::string(variant) + ".out");
    ASSERT_EQ(EPDRepairRecordFile((oracle + "/" + variant + ".epd").c_str(), out.c_str()), 1) << variant;
    const std::vector<std::string> back = ReadLines(out);
    ASSERT_EQ(back.size(), lines.size()) << variant;
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(back[i], lines[i]) << variant << " WAC line " << i + 1;
    std::remove(out.c_str());
  }
  std::remove(repaired.c_str());
}

}  // namespace
