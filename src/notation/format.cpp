/*
 * Turns scores, counts, sizes and centisecond times into short texts for messages. Both public
 * score forms go through one helper, which chooses between a plain number, an open window and a
 * mate. Every public function writes into a static buffer of its own, so a text must be used or
 * copied before the same function is called again, while texts from different functions can share
 * a message.
 */
#include "notation/format.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "board/types.h"

namespace {

// Scores beyond this are mates; at or beyond InfiniteScore the window is open.
constexpr int kLargestPawnScore = MateThreshold - 1;

// The two score forms differ only in their padding and the sign of plain numbers.
const char* FormatScore(char* text, int room, int score, Color side, int column) {
  // A score of 150 for Black gives v = -150, shown as -1.50.
  int v = side ? score : -score;
  int a = std::abs(score);
  if (a <= kLargestPawnScore) {
    snprintf(text, room, column ? "%7.2f" : "%+.2f", v / 100.0);
  } else if (a >= InfiniteScore) {
    snprintf(text, room, column ? " %cinfnty" : "%cinfnty", v < 0 ? '-' : '+');
  } else {
    // A win for White reads "Mat..", a win for Black "-Mat..".
    bool white_wins = (score > 0) == (side == white);
    const char* sign = white_wins ? "" : "-";
    // These two values get the bare word. By the formula below, -(MateValue - 1) would come out as
    // "Mat00".
    if (score == MateValue - 2 || score == -(MateValue - 1)) {
      if (column)
        snprintf(text, room, white_wins ? "   Mate" : "  -Mate");
      else
        snprintf(text, room, "%sMate", sign);
    } else {
      // Halves the distance to MateValue, dropping a remainder: MateValue - 5 gives 5 / 2 = 2, so
      // "Mat02".
      int moves = (MateValue - a) / 2;
      if (column)
        snprintf(text, room, white_wins ? "  Mat%.2d" : " -Mat%.2d", moves);
      else
        snprintf(text, room, "%sMat%.2d", sign, moves);
    }
  }
  return text;
}

}  // namespace

const char* FormatScoreColumn(int score, Color side) {
  static char text[16];
  return FormatScore(text, sizeof text, score, side, 1);
}

const char* FormatScoreSigned(int score, Color side) {
  static char text[16];
  return FormatScore(text, sizeof text, score, side, 0);
}

const char* FormatCount(uint64_t n) {
  static char text[32];
  // Thousands are cut off but millions are rounded: 17999 gives "17K" and 1960000 gives "2.0M".
  if (n < 1000)
    snprintf(text, sizeof text, "%" PRIu64, n);
  else if (n <= 999999)
    snprintf(text, sizeof text, "%" PRIu64 "K", n / 1000);
  else
    snprintf(text, sizeof text, "%.1fM", n / 1000000.0);
  return text;
}

const char* FormatSize(uint64_t n, int units) {
  static char text[32];
  uint64_t step = units ? 1024u : 1000u;
  uint64_t mega = step * step;
  // M is used only for exact multiples, so no part of a size is hidden by it: with units 1,
  // 1572864 prints as "1536K".
  if (n < step)
    snprintf(text, sizeof text, "%5" PRIu64, n);
  else if (n % mega == 0)
    snprintf(text, sizeof text, "%4" PRIu64 "M", n / mega);
  else
    snprintf(text, sizeof text, "%4" PRIu64 "K", n / step);
  return text;
}

const char* FormatTimeColumn(uint32_t t) {
  static char text[16];
  // From 6000, one minute, the fraction of a second is dropped: 9050 becomes 1:30.
  if (t > 5999)
    snprintf(text, sizeof text, "%3u:%02u", t / 6000, (t / 100) % 60);
  else
    snprintf(text, sizeof text, "%6.2f", t / 100.0);
  return text;
}

const char* FormatTimeCompact(uint32_t t) {
  static char text[16];
  if (t > 5999)
    snprintf(text, sizeof text, "%u:%02u", t / 6000, (t / 100) % 60);
  else
    snprintf(text, sizeof text, "%.2f", t / 100.0);
  return text;
}

const char* FormatHoursMinutes(uint32_t t) {
  static char text[16];
  snprintf(text, sizeof text, "%3u:%02u", t / 360000, (t / 6000) % 60);
  return text;
}
