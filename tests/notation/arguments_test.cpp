/*
 * Table-driven checks of the integer readers behind command arguments. The first test passes
 * ReadBoundedInteger a text with a low and a high limit and looks at both the result and the
 * output variable. The second captures standard output as well, because ReadIntegerArgument and
 * ReadIntegerArgumentOrZero print the usage text they are given when they refuse. Its calls reuse
 * depth and threshold, so the expected values depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "notation/arguments.h"
#include "support/captured_stdout.h"

namespace {

TEST(NumberArguments, WholeNumbersInsideTheirRangeOnly) {
  const struct {
    const char* text;
    int64_t low, high;
    bool read;
    int64_t value;
  } cases[] = {
      {"0", 0, 10, true, 0},
      {"-0", 0, 10, true, 0},
      {"+7", 0, 10, true, 7},
      {"0010", 0, 10, true, 10},
      {"11", 0, 10, false, 0},
      {"-1", 0, 10, false, 0},
      {"-2147483648", INT32_MIN, INT32_MAX, true, INT32_MIN},
      {"2147483648", INT32_MIN, INT32_MAX, false, 0},
      {"-2147483649", INT32_MIN, INT32_MAX, false, 0},
      {"9223372036854775807", INT64_MIN, INT64_MAX, true, INT64_MAX},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, true, INT64_MIN},
      // Far too many digits for any range, and digits that would wrap a 64-bit word.
      {"99999999999999999999", INT64_MIN, INT64_MAX, false, 0},
      {"18446744073709551617", INT64_MIN, INT64_MAX, false, 0},
      {"4294967297", 1, 60, false, 0},
      // Anything but a sign and digits.
      {"", INT32_MIN, INT32_MAX, false, 0},
      {"-", INT32_MIN, INT32_MAX, false, 0},
      {"abc", INT32_MIN, INT32_MAX, false, 0},
      {"12abc", INT32_MIN, INT32_MAX, false, 0},
      {"1.5", INT32_MIN, INT32_MAX, false, 0},
      {" 5", INT32_MIN, INT32_MAX, false, 0},
      {"--5", INT32_MIN, INT32_MAX, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No case expects -12345, so a refused text that still stored something, even 0, would show up
    // below.
    int64_t value = -12345;
    EXPECT_EQ(ReadBoundedInteger(c.text, c.low, c.high, &value), c.read);
    EXPECT_EQ(value, c.read ? c.value : -12345) << "a refused number stores nothing";
  }
  int64_t untouched = 3;
  EXPECT_FALSE(ReadBoundedInteger(nullptr, 0, 10, &untouched));
  EXPECT_EQ(untouched, 3);
}

TEST(NumberArguments, ACommandsArgumentPrintsItsUsageWhenRefused) {
  const char* usage = "usage:  sd <depth>\n";
  int32_t depth = 9;
  // A null text stands for an argument left out: it is refused like the out-of-range -1 below, and
  // depth keeps its 9 through both.
  EXPECT_EQ(test_support::OutputOf([&] { EXPECT_FALSE(ReadIntegerArgument(nullptr, 0, 60, usage, &depth)); }), usage);
  EXPECT_EQ(test_support::OutputOf([&] { EXPECT_FALSE(ReadIntegerArgument("-1", 0, 60, usage, &depth)); }), usage);
  EXPECT_EQ(depth, 9);
  EXPECT_EQ(test_support::OutputOf([&] { EXPECT_TRUE(ReadIntegerArgument("7", 0, 60, usage, &depth)); }), "");
  EXPECT_EQ(depth, 7);

  // Where a word that is no number keeps its reading of 0, only a number out of range is refused.
  int32_t threshold = 5;
  EXPECT_EQ(test_support::OutputOf([&] { EXPECT_TRUE(ReadIntegerArgumentOrZero("x", 0, 327, usage, &threshold)); }),
            "");
  EXPECT_EQ(threshold, 0);
  // 328 is a proper number one above the limit of 327, so the fallback to 0 does not apply and the
  // usage is printed.
  EXPECT_EQ(test_support::OutputOf([&] { EXPECT_FALSE(ReadIntegerArgumentOrZero("328", 0, 327, usage, &threshold)); }),
            usage);
  EXPECT_EQ(threshold, 0);
}

}  // namespace
