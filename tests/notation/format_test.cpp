/*
 * Checks the short texts made for scores, counts, sizes and times against tables of inputs, chosen
 * mostly at the points where the form changes. The formatters return pointers to buffers of their
 * own, so the tables copy or compare a result at once, and the last test holds several results
 * together. Column forms are padded on the left to a minimum width and grow when the text needs
 * more.
 */
#include <gtest/gtest.h>

#include <string>

#include "notation/format.h"

namespace {

struct ScoreCase {
  int score;
  Color side;
  const char* column;
  const char* signed_form;
};

TEST(ScoreText, ColumnAndSignedForms) {
  // Black flips the sign of the score: 150 gives 1.50 for white and -1.50 for black. Beyond 32467
  // a score is a mate, numbered by half its distance from 32768, rounded down: 32763 gives 5 / 2 =
  // 2 and 32468 gives 300 / 2 = 150. The values 32766 and -32767 print as a bare Mate, and
  // anything past 32768 in size as infinity.
  const ScoreCase cases[] = {
      {150, black, "  -1.50", "-1.50"},
      {150, white, "   1.50", "+1.50"},
      {0, white, "   0.00", "+0.00"},
      {0, black, "   0.00", "+0.00"},
      {-5, white, "  -0.05", "-0.05"},
      {-12345, black, " 123.45", "+123.45"},
      {32467, white, " 324.67", "+324.67"},  // the largest score still in pawns
      {-32467, white, "-324.67", "-324.67"},
      {32763, white, "  Mat02", "Mat02"},
      {32763, black, " -Mat02", "-Mat02"},
      {-32763, white, " -Mat02", "-Mat02"},
      {-32763, black, "  Mat02", "Mat02"},
      {32468, white, "  Mat150", "Mat150"},  // the column grows to eight characters
      {-32468, white, " -Mat150", "-Mat150"},
      {32766, white, "   Mate", "Mate"},
      {32766, black, "  -Mate", "-Mate"},
      {-32767, white, "  -Mate", "-Mate"},
      {-32767, black, "   Mate", "Mate"},
      {32768, white, "  Mat00", "Mat00"},
      {-32766, white, " -Mat01", "-Mat01"},
      {32769, white, " +infnty", "+infnty"},
      {32769, black, " -infnty", "-infnty"},
      {-32769, white, " -infnty", "-infnty"},
      {-40000, black, " +infnty", "+infnty"},
  };
  for (const ScoreCase& c : cases) {
    EXPECT_EQ(std::string(FormatScoreColumn(c.score, c.side)), c.column) << c.score << " side " << c.side;
    EXPECT_EQ(std::string(FormatScoreSigned(c.score, c.side)), c.signed_form) << c.score << " side " << c.side;
  }
}

TEST(CountText, SuffixesAndBounds) {
  // Thousands are cut, so 17999 stays 17K, but millions are rounded to one decimal: 4294967295
  // becomes 4295.0M.
  const struct {
    uint32_t n;
    const char* text;
  } cases[] = {
      {0, "0"},        {532, "532"},     {999, "999"},         {1000, "1K"},
      {17999, "17K"},  {999999, "999K"}, {1000000, "1.0M"},    {2500000, "2.5M"},
      {2549999, "2.5M"}, {4294967295u, "4295.0M"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(FormatCount(c.n)), c.text) << c.n;
}

TEST(SizeText, BinaryAndDecimalUnits) {
  // With units 1 a K is 1024, with 0 it is 1000. M is used only for an exact multiple: 3145728 is
  // 3M, but one more falls back to K, cut to 3072K.
  const struct {
    uint32_t n;
    int units;
    const char* text;
  } cases[] = {
      {0, 1, "    0"},       {1023, 1, " 1023"},      {1024, 1, "   1K"},     {1536, 1, "   1K"},
      {1048576, 1, "   1M"}, {3145728, 1, "   3M"},   {3145729, 1, "3072K"},  {1048577, 1, "1024K"},
      {4294967295u, 1, "4194303K"},
      {999, 0, "  999"},     {1000, 0, "   1K"},      {1000000, 0, "   1M"},  {1500000, 0, "1500K"},
      {2000000, 0, "   2M"}, {1024, 0, "   1K"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(FormatSize(c.n, c.units)), c.text) << c.n << " " << c.units;
}

TEST(TimeText, ColumnCompactAndHours) {
  // Times are in hundredths of a second. Below 6000 they show seconds and hundredths, from there
  // on minutes and whole seconds, so 6099 is still 1:00. Minutes do not carry into hours: 600000
  // is 100:00.
  const struct {
    uint32_t t;
    const char* column;
    const char* compact;
  } cases[] = {
      {0, "  0.00", "0.00"},         {5, "  0.05", "0.05"},        {5999, " 59.99", "59.99"},
      {6000, "  1:00", "1:00"},      {6099, "  1:00", "1:00"},     {6100, "  1:01", "1:01"},
      {359999, " 59:59", "59:59"},   {600000, "100:00", "100:00"}, {6000000, "1000:00", "1000:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(FormatTimeColumn(c.t)), c.column) << c.t;
    EXPECT_EQ(std::string(FormatTimeCompact(c.t)), c.compact) << c.t;
  }
  // Here the parts are hours and minutes, with the rest cut off: 366000 is 3660 seconds, or 1:01.
  const struct {
    uint32_t t;
    const char* text;
  } hours[] = {{0, "  0:00"}, {5999, "  0:00"}, {366000, "  1:01"}, {359999, "  0:59"}, {36000000, "100:00"}};
  for (const auto& c : hours) EXPECT_EQ(std::string(FormatHoursMinutes(c.t)), c.text) << c.t;
}

// The three calls come before the first check on purpose: if two formatters shared a buffer, the
// later call would overwrite the earlier text.
TEST(FormatterBuffers, EachFormatterOwnsItsBuffer) {
  const char* column = FormatScoreColumn(100, white);
  const char* count = FormatCount(5000);
  const char* time = FormatTimeCompact(100);
  EXPECT_STREQ(column, "   1.00");
  EXPECT_STREQ(count, "5K");
  EXPECT_STREQ(time, "1.00");
}

}  // namespace
