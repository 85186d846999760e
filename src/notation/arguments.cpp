/*
 * Checks and converts typed numbers without letting the arithmetic overflow. The bounded readers
 * first test the form of the whole text, then build the magnitude in unsigned arithmetic against a
 * limit, and the argument readers add the usage message on failure. Size words take another path:
 * they saturate instead of failing, and their form is tested separately.
 */
#include "notation/arguments.h"

#include <cstdint>
#include <cstring>

#include "notation/emit.h"

bool IsIntegerText(const char* text) {
  if (!text) return false;
  if (*text == '-' || *text == '+') text++;
  if (*text < '0' || *text > '9') return false;
  while (*text >= '0' && *text <= '9') text++;
  return *text == '\0';
}

bool ReadBoundedInteger(const char* text, int64_t low, int64_t high, int64_t* value) {
  if (!IsIntegerText(text)) return false;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  // The magnitude may not pass what the range allows on its side of zero; reading stops there.
  const uint64_t limit = negative ? (low < 0 ? 0 - static_cast<uint64_t>(low) : 0)
                                  : (high > 0 ? static_cast<uint64_t>(high) : 0);
  uint64_t magnitude = 0;
  for (; *text; text++) {
    const uint64_t digit = static_cast<uint64_t>(*text - '0');
    // Tests before multiplying. With limit 25, "26" fails at the 6 because 2 > (25 - 6) / 10 = 1.
    // The digit test comes first, as limit - digit would wrap below zero.
    if (digit > limit || magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // Negating while still unsigned lets the lowest int64_t value through without signed overflow.
  const int64_t n = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  // Still needed for a range that excludes zero: 3 passes the limit of 5..10 but not this test.
  if (n < low || n > high) return false;
  *value = n;
  return true;
}

bool ReadIntegerArgument(const char* text, int64_t low, int64_t high, const char* usage, int64_t* value) {
  if (ReadBoundedInteger(text, low, high, value)) return true;
  PrintDirect("%s", usage);
  return false;
}

bool ReadIntegerArgument(const char* text, int32_t low, int32_t high, const char* usage, int32_t* value) {
  int64_t n;
  if (!ReadIntegerArgument(text, int64_t{low}, int64_t{high}, usage, &n)) return false;
  *value = static_cast<int32_t>(n);
  return true;
}

bool ReadIntegerArgumentOrZero(const char* text, int32_t low, int32_t high, const char* usage, int32_t* value) {
  // A missing word is not taken as 0; it goes on to fail with the usage line.
  if (text && !IsIntegerText(text)) {
    *value = 0;
    return true;
  }
  return ReadIntegerArgument(text, low, high, usage, value);
}

bool IsSizeText(const char* word, const char* units) {
  if (*word == '-' || *word == '+') word++;
  if (*word < '0' || *word > '9') return false;
  while (*word >= '0' && *word <= '9') word++;
  // The leading run of unit letters must reach the end of the word; a bare "64" passes with both
  // lengths 0.
  return std::strspn(word, units) == std::strlen(word);
}

size_t ParseSizeText(const char* word) {
  const char* p = word;
  while (*p == ' ' || *p == '\t') p++;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  size_t n = 0;
  bool saturated = false;
  for (; *p >= '0' && *p <= '9'; p++) {
    size_t digit = static_cast<size_t>(*p - '0');
    if (n > (SIZE_MAX - digit) / 10)
      saturated = true;
    else
      n = n * 10 + digit;
  }
  // Returns before scaling, so even a saturated negative number reads as 0.
  if (negative) return 0;
  auto scale = [&](size_t factor) {
    if (n > SIZE_MAX / factor)
      saturated = true;
    else
      n *= factor;
  };
  // The whole word is searched and the factors multiply: "2MK" is 2 * 2^20 * 2^10.
  if (std::strpbrk(word, "Kk")) scale(size_t{1} << 10);
  if (std::strpbrk(word, "Mm")) scale(size_t{1} << 20);
  if (std::strpbrk(word, "Gg")) scale(size_t{1} << 30);
  return saturated ? SIZE_MAX : n;
}
