/*
 * Checks how EPDTallyResults sums the results stored in an EPD file. Text built from one fixed
 * position goes through a temporary file into a ScoreTally, and the tests compare its counts, its
 * sums and its has_ flags. Between them they cover which records count, what a record without a
 * count does to a sum, sums at the ends of the 64-bit range, and lines that cannot be read.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "epd/score_tally.h"
#include "support/text_files.h"

namespace {

constexpr const char* kFields = "4k3/8/8/8/8/8/8/4K3 w - -";

ScoreTally Tally(const std::string& text, int* ok) {
  const std::string path = test_support::TempPath("results.epd");
  test_support::WriteText(path, text);
  ScoreTally tally;
  *ok = EPDTallyResults(path.c_str(), &tally);
  std::remove(path.c_str());
  return tally;
}

// Ends with a newline, so joined records stand one to a line and the reported line numbers can be
// worked out by counting them.
std::string Record(const std::string& operations) { return std::string(kFields) + " " + operations + "\n"; }

TEST(EPDScoreTally, CountsOnlyRecordsWithATargetAndAResult) {
  int ok = 0;
  const ScoreTally t = Tally(Record("bm Ke2;") +                            // no result move: skipped
                                 Record("pv Ke2 Kd7;") +                    // no am or bm: skipped
                                 Record("am Kd1; pm Ke2; acd 3; acn 10; acs 1;") +  // solved
                                 Record("bm Kf1 Kd1; pv Kd1; acd 5; acn 30; acs 2;") +  // solved
                                 Record("bm Kf1; sm Kd2; acd 7; acn 50; acs 3;") +      // unsolved
                                 Record("am Kd1; bm Kd1; sv Kd1; acd 1; acn 1; acs 1;"),  // unsolved
                             &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(t.total, 4);
  EXPECT_EQ(t.solved, 2);
  EXPECT_EQ(t.unsolved, 2);
  // The four counted records give 3 + 5 + 7 + 1 = 16, and the two solved ones 3 + 5 = 8. The
  // unsolved nodes are 50 + 1 = 51.
  EXPECT_EQ(t.acd_total, 16);
  EXPECT_EQ(t.acd_solved, 8);
  EXPECT_EQ(t.acn_unsolved, 51);
  EXPECT_EQ(t.acs_total, 7);
  EXPECT_EQ(t.has_acd + t.has_acn + t.has_acs, 3);
}

TEST(EPDScoreTally, ARecordWithoutACountStopsThatSum) {
  int ok = 0;
  const ScoreTally t = Tally(Record("bm Ke2; pv Ke2; acd 2; acs 4;") + Record("bm Ke2; pv Ke2; acd 3;") +
                                 Record("bm Ke2; pv Ke2; acd 4; acs 9;"),
                             &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(t.has_acs, 0);
  // The sum keeps the 4 of the first record. The second has no acs, so the 9 of the third is not
  // added either.
  EXPECT_EQ(t.acs_total, 4);
  EXPECT_EQ(t.has_acn, 0);
  EXPECT_EQ(t.has_acd, 1);
  EXPECT_EQ(t.acd_total, 9);
}

TEST(EPDScoreTally, SumsDoNotOverflowThirtyTwoBits) {
  int ok = 0;
  const std::string record = Record("bm Ke2; pv Ke2; acn 2000000000;");
  const ScoreTally t = Tally(record + record + record, &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(t.acn_total, 6000000000LL);
  EXPECT_EQ(t.acn_solved, 6000000000LL);
  // Sums past 64 bits stay at the end of the range, whichever way they run.
  const std::string huge = Record("bm Ke2; pv Ke2; acn 9223372036854775807; acd -9223372036854775808; acs 5;");
  // The second huge record leaves acn at INT64_MAX and acd at INT64_MIN. The sums still move from
  // there, so the third record's -3 and 2 show in the results.
  const ScoreTally held = Tally(huge + huge + Record("bm Ke2; pv Ke2; acn -3; acd 2; acs 5;"), &ok);
  EXPECT_EQ(held.acn_total, INT64_MAX - 3);
  EXPECT_EQ(held.acn_solved, INT64_MAX - 3);
  EXPECT_EQ(held.acd_total, INT64_MIN + 2);
  EXPECT_EQ(held.acs_total, 15);
}

// The callback gets just a line number and a text, with no place for a context pointer, so it
// collects into this variable. Clear it before each use.
std::vector<std::string> reported;
void Remember(int64_t line, const char* fault) { reported.push_back(std::to_string(line) + ": " + fault); }

TEST(EPDScoreTally, BadLinesAreToldAndPassedOverAndAMissingFileFails) {
  int ok = 0;
  ScoreTally t = Tally("", &ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(t.total, 0);
  EXPECT_EQ(t.has_acd, 1);
  const std::string path = test_support::TempPath("results.epd");
  test_support::WriteText(path, Record("bm Ke2; pv Ke2;") + "not epd\n" + Record("bm Ke2; pv Kd2;") + "\n" +
                                    std::string(kFields) + " bm Ke2; pv Ke2");
  reported.clear();
  EPDBadRecords bad{Remember, 0};
  EXPECT_EQ(EPDTallyResults(path.c_str(), &t, &bad), 1);
  EXPECT_EQ(t.total, 2);
  EXPECT_EQ(t.solved, 1);
  EXPECT_EQ(bad.count, 3);
  EXPECT_EQ(reported, (std::vector<std::string>{"2: the piece placement is not valid", "4: no record on the line",
                                                "5: an operation is not ended by ';'"}));
  std::remove(path.c_str());
  ScoreTally absent;
  EXPECT_EQ(EPDTallyResults(test_support::TempPath("absent.epd").c_str(), &absent), 0);
  EXPECT_EQ(absent.total, 0);
}

}  // namespace
