// Fixed text forms of scores, counts, sizes and times. Each formatter returns its own
// static buffer, overwritten by its next call.
#pragma once
#include <cstdint>

#include "board/types.h"

// score is from side's point of view (1 White, 0 Black); the text shows White's view.
// Column form: seven or eight characters, right-aligned ("  -1.50", "  Mat02", " +infnty").
const char* FormatScoreColumn(int score, Color side);
// Signed form: no leading blanks ("-1.50", "+0.25", "Mat02", "-Mate").
const char* FormatScoreSigned(int score, Color side);
// 532, 17K, 2.5M.
const char* FormatCount(uint64_t n);
// units 1: steps of 1024, units 0: steps of 1000 ("   17", "   3M", "3072K").
const char* FormatSize(uint64_t n, int units);
// Centiseconds: " 59.99" or "  1:00".
const char* FormatTimeColumn(uint32_t t);
// Centiseconds: "59.99" or "1:00".
const char* FormatTimeCompact(uint32_t t);
// Centiseconds as hours and minutes: "  1:01".
const char* FormatHoursMinutes(uint32_t t);
