/*
 * Runs the four file processors (canonicalise, strip an operation, repair moves, count paths) on
 * small temporary files and compares the whole output text. Processed writes the input, calls the
 * processor and removes both files, while Repaired and Counted wrap it for single processors. The
 * tests cover bad records, refused arguments and paths, and the state left in the shared kit,
 * which PrepareKit sets up first because repairing and counting play moves on it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "epd/file_processors.h"
#include "support/epd_kit.h"
#include "support/text_files.h"

namespace {

using test_support::Exists;
using test_support::PrepareKit;
using test_support::ReadText;
using test_support::TempPath;
using test_support::WriteText;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Runs a processor from a file holding input; the output's text, "failed" prefixed on failure.
template <typename Run>
std::string Processed(const std::string& input, Run run) {
  // Each call uses the same two names, so both files are removed at the end; an output left behind
  // would upset later tests that expect none to exist.
  const std::string in = TempPath("in.epd"), out = TempPath("out.epd");
  WriteText(in, input);
  const int ok = run(in.c_str(), out.c_str());
  // The output is read on failure too, so a comparison with plain text checks success and content
  // at once.
  std::string text = (ok ? "" : "failed ") + ReadText(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  return text;
}

std::string Repaired(const std::string& input) {
  return Processed(input, [](const char* in, const char* out) { return EPDRepairRecordFile(in, out); });
}

std::string Counted(const std::string& input, int depth, int64_t* total) {
  return Processed(input, [&](const char* in, const char* out) { return EPDCountPathsInFile(depth, in, out, total); });
}

TEST(EPDFileProcessors, EmptyInputGivesEmptyOutput) {
  PrepareKit();
  // A total that is not zero beforehand shows that the run sets it even when there is no record to
  // count.
  int64_t total = 7;
  EXPECT_EQ(Counted("", 3, &total), "");
  EXPECT_EQ(total, 0);
  EXPECT_EQ(Repaired(""), "");
}

// The bad records a run reported, as "line: fault".
std::vector<std::string> reported;
// The callback gets only the line and the fault, so it has to collect into a list outside itself,
// which must be cleared before each run.
void Remember(int64_t line, const char* fault) { reported.push_back(std::to_string(line) + ": " + fault); }

// A file of good records between every kind of bad line: each processor writes the good ones,
// in order, and tells each bad one with its line; the run succeeds.
TEST(EPDFileProcessors, BadRecordsAreToldCountedAndPassedOver) {
  PrepareKit();
  const std::string s = kStart;
  // With its newline, the one line as long as a line may be, and one a byte longer.
  const std::string fits(kEPDLongestLine - s.size() - 8, 'x'), too_long = fits + "x";
  const std::string input = s + " id a;\n" +                                        // 1
                            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w qkQK - id q;\n" +  // 2
                            "\n" +                                                  // 3
                            s + " id b;\r\n" +                                      // 4
                            s + " id \"x" + std::string(1, '\0') + "y\";\n" +       // 5
                            s + " c0 \"" + too_long + "\";\n" +                      // 6
                            "8/8/8/8/8/8/8/8 w - - id e;\n" +                        // 7
                            s + " c0 \"" + fits + "\";\n" +                          // 8
                            s + " id c;";                                            // 9, no newline
  // The 8 bytes around the operand are five before it (blank, c, 0, blank, quote) and three after
  // it (quote, semicolon, newline).
  ASSERT_EQ(s.size() + 8 + fits.size(), kEPDLongestLine);
  const std::vector<std::string> unreadable = {
      "2: the castling field is not valid", "3: no record on the line", "5: the line holds a NUL byte",
      "6: the line is longer than " + std::to_string(kEPDLongestLine) + " bytes"};
  std::vector<std::string> illegal = unreadable;
  illegal.push_back("7: the position is not legal");
  const std::string fitting = s + " c0 \"" + fits + "\";\n";
  const std::string good = s + " id a;\n" + s + " id b;\n";
  int64_t total = 0;
  const struct {
    const char* what;
    std::function<int(const char*, const char*, EPDBadRecords*)> run;
    std::string output;
    std::vector<std::string> bad;
  } cases[] = {
      {"epdpfdn", [](const char* in, const char* out, EPDBadRecords* bad) { return EPDCanonicalizeFile(in, out, bad); },
       good + "8/8/8/8/8/8/8/8 w - - id e;\n" + fitting + s + " id c;\n", unreadable},
      {"epdpfop",
       [](const char* in, const char* out, EPDBadRecords* bad) { return EPDStripOperationFromFile("id", in, out, bad); },
       s + "\n" + s + "\n8/8/8/8/8/8/8/8 w - -\n" + fitting + s + "\n", unreadable},
      {"epdpfdr", [](const char* in, const char* out, EPDBadRecords* bad) { return EPDRepairRecordFile(in, out, bad); },
       good + fitting + s + " id c;\n", illegal},
      {"epdenum",
       [&](const char* in, const char* out, EPDBadRecords* bad) { return EPDCountPathsInFile(1, in, out, &total, bad); },
       s + " acd 1; acn 20; acs 0; id a;\n" + s + " acd 1; acn 20; acs 0; id b;\n" + s + " acd 1; acn 20; acs 0; c0 \"" +
           fits + "\";\n" + s + " acd 1; acn 20; acs 0; id c;\n",
       illegal},
  };
  // In the epdenum case the record of greatest length gains three operations, so its output line
  // is longer than the limit, which therefore binds input lines only.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reported.clear();
    EPDBadRecords bad{Remember, 0};
    EXPECT_EQ(Processed(input, [&](const char* in, const char* out) { return c.run(in, out, &bad); }), c.output);
    EXPECT_EQ(reported, c.bad);
    EXPECT_EQ(bad.count, static_cast<int64_t>(c.bad.size()));
  }
  // Four records are counted at depth 1 with 20 moves each, 4 * 20 = 80; the refused lines add
  // nothing.
  EXPECT_EQ(total, 80);
  // Without a report the bad records are passed over all the same.
  EXPECT_EQ(Processed(input, [](const char* in, const char* out) { return EPDCanonicalizeFile(in, out); }),
            good + "8/8/8/8/8/8/8/8 w - - id e;\n" + fitting + s + " id c;\n");
  EXPECT_EQ(Repaired("8/8/8/8/8/8/8/8 w - - bm e4;\n"), "");
}

// Old acd, acn and acs operations are replaced, not doubled, and other operations stay. At depth 2
// the start position gives 20 * 20 = 400 paths and the two bare kings 5 * 5 = 25, together 425. At
// depth 0 each position counts as one path, so the total is 2.
TEST(EPDFileProcessors, PathCountsReplaceTheAnalysisOperations) {
  PrepareKit();
  int64_t total = 0;
  const std::string input = std::string(kStart) + " acd 9; id \"x\"; acn 5;\n" +
                            "4k3/8/8/8/8/8/8/4K3 w - - acs 99;\n";
  EXPECT_EQ(Counted(input, 2, &total), std::string(kStart) + " acd 2; acn 400; acs 0; id \"x\";\n" +
                                           "4k3/8/8/8/8/8/8/4K3 w - - acd 2; acn 25; acs 0;\n");
  EXPECT_EQ(total, 425);
  EXPECT_EQ(Counted(input, 0, &total), std::string(kStart) + " acd 0; acn 1; acs 0; id \"x\";\n" +
                                           "4k3/8/8/8/8/8/8/4K3 w - - acd 0; acn 1; acs 0;\n");
  EXPECT_EQ(total, 2);
}

TEST(EPDFileProcessors, DepthsOutsideTheRangeAreRefusedWithoutOpeningFiles) {
  PrepareKit();
  const std::string in = TempPath("in.epd"), out = TempPath("out.epd");
  WriteText(in, std::string(kStart) + "\n");
  // The far values guard against narrowing: 65537 cut to 16 bits would be 1, a depth that is
  // accepted.
  for (int depth : {-1, kMaxPathCountDepth + 1, -32768, 65537}) {
    int64_t total = 5;
    EXPECT_EQ(EPDCountPathsInFile(depth, in.c_str(), out.c_str(), &total), 0) << depth;
    // A refused call still sets the total, so a caller cannot mistake an old value for a count.
    EXPECT_EQ(total, 0);
    EXPECT_FALSE(Exists(out)) << depth;
  }
  std::remove(in.c_str());
}

TEST(EPDFileProcessors, AnOutputThatNamesTheInputIsRefused) {
  PrepareKit();
  const std::string in = TempPath("same.epd");
  // The doubled blanks are not canonical, so a processor that wrote to the file would change its
  // text.
  const std::string text = std::string(kStart) + "  id  x;\n";
  WriteText(in, text);
  // Same file under another spelling: "dir/same.epd" becomes "dir/./same.epd". With the symbolic
  // link below, this shows that comparing the two names as strings would not be enough.
  const std::string dotted = in.substr(0, in.rfind('/')) + "/./" + in.substr(in.rfind('/') + 1);
  const std::string linked = TempPath("link.epd");
  ASSERT_EQ(symlink(in.c_str(), linked.c_str()), 0);
  int64_t total = 0;
  for (const std::string& out : {in, dotted, linked}) {
    EXPECT_EQ(EPDCanonicalizeFile(in.c_str(), out.c_str()), 0) << out;
    EXPECT_EQ(EPDRepairRecordFile(in.c_str(), out.c_str()), 0) << out;
    EXPECT_EQ(EPDStripOperationFromFile("id", in.c_str(), out.c_str()), 0) << out;
    EXPECT_EQ(EPDCountPathsInFile(1, in.c_str(), out.c_str(), &total), 0) << out;
    EXPECT_EQ(ReadText(in), text);
  }
  std::remove(linked.c_str());
  std::remove(in.c_str());
}

TEST(EPDFileProcessors, MissingFilesFail) {
  PrepareKit();
  const std::string in = TempPath("absent.epd"), out = TempPath("out.epd");
  EXPECT_EQ(EPDCanonicalizeFile(in.c_str(), out.c_str()), 0);
  EXPECT_FALSE(Exists(out)) << "nothing else is opened";
  WriteText(in, std::string(kStart) + "\n");
  EXPECT_EQ(EPDCanonicalizeFile(in.c_str(), (TempPath("no_folder") + "/out.epd").c_str()), 0);
  std::remove(in.c_str());
}

// Only the first c0 goes, so "c0 b" remains, and it moves before id because the record is encoded
// afresh. Opcodes are compared with case, so "ID" leaves id alone.
TEST(EPDFileProcessors, StripRemovesTheFirstOperationOfExactlyThatOpcode) {
  PrepareKit();
  const std::string s = kStart;
  auto strip = [](const char* opcode) {
    return [opcode](const char* in, const char* out) { return EPDStripOperationFromFile(opcode, in, out); };
  };
  EXPECT_EQ(Processed(s + " c0 a; id x; c0 b;\n", strip("c0")), s + " c0 b; id x;\n");
  EXPECT_EQ(Processed(s + " id x;\n", strip("ID")), s + " id x;\n");
  EXPECT_EQ(Processed(s + " zz 1; id x;\n", strip("zz")), s + " id x;\n");
}

TEST(EPDFileProcessors, RepairWritesMovesInStandardSAN) {
  PrepareKit();
  const std::string mate_in_one = "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -";
  // Operands of bm, am and pm may be long, hyphenated or in the wrong case. The check or mate sign
  // comes from the position, so "qxf7+" becomes "Qxf7#". The am moves are then sorted, which puts
  // Bb5 before Qh4.
  EXPECT_EQ(Repaired(mate_in_one + " bm Qh5xf7; am Qh5-h4 Bb5; pm qxf7+; sm Qh5f7;\n"),
            mate_in_one + " am Bb5 Qh4; bm Qxf7#; pm Qxf7#; sm Qxf7#;\n");
  // The third pv move is illegal: the first two are repaired, the rest stays as written.
  EXPECT_EQ(Repaired(std::string(kStart) + " pv e2e4 e7-e5 Ke2e3 nf3; sv Ng1-f3 d7d5;\n"),
            std::string(kStart) + " pv e4 e5 Ke2e3 nf3; sv Nf3 d5;\n");
  EXPECT_EQ(test_support::KitText(), kStart) << "the kit holds the record's position again";
  // Quoted operands keep their kind.
  EXPECT_EQ(Repaired(std::string(kStart) + " bm \"e2e4\";\n"), std::string(kStart) + " bm \"e4\";\n");
}

// Four knight moves lead back to the same position, so 600 legal moves can be written without a
// long game. The history holds fewer, so repair must stop early and leave the rest as written.
TEST(EPDFileProcessors, AVariationLongerThanThePlayHistoryIsRepairedAsFarAsItFits) {
  PrepareKit();
  const char* written[4] = {"Ng1f3", "Ng8f6", "Nf3g1", "Nf6g8"};
  const char* standard[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  constexpr int kMoves = 600;
  std::string pv;
  for (int i = 0; i < kMoves; ++i) pv += std::string(" ") + written[i % 4];
  const std::string out = Repaired(std::string(kStart) + " pv" + pv + ";\n");
  ASSERT_EQ(out.rfind(std::string(kStart) + " pv ", 0), 0u) << out.substr(0, 100);
  // Skips the position and the four characters of " pv ", so that the stream starts at the first
  // move.
  std::istringstream tokens(out.substr(std::string(kStart).size() + 4));
  std::string token;
  int repaired = 0, i = 0;
  for (; i < kMoves && tokens >> token; ++i) {
    if (token.back() == ';') token.pop_back();
    // Counts an unbroken run from the first move only: once a token is left as written, repaired
    // stays behind i and a later standard token fails the comparison.
    if (token == standard[i % 4] && repaired == i) ++repaired;
    else EXPECT_EQ(token, written[i % 4]) << "move " << i;
  }
  EXPECT_EQ(i, kMoves);
  EXPECT_GE(repaired, 500);
  EXPECT_LT(repaired, kMaxPlayDepth);
  // The moves played for the repair must be taken back even when the history ran full, or the next
  // record would start from a used history.
  EXPECT_EQ(kit.position.play_depth, 0);
  EXPECT_EQ(test_support::KitText(), kStart);
}

}  // namespace
