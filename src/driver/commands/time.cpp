// Clocks, time controls and search limits.
#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/commands/handlers.h"
#include "driver/input.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/movetext.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/time.h"

namespace {

// Centiseconds are kept in 32 bits: no time typed may go beyond that.
constexpr int64_t kLongestTime = INT32_MAX;
constexpr int64_t kCentisecondsPerSecond = 100;
constexpr int64_t kCentisecondsPerMinute = 6000;
// Rounded down to 357913 minutes, so that many minutes times 6000 still fits in 32 bits. The limit
// for seconds below, 21474836, is derived the same way.
constexpr int64_t kLongestMinutes = kLongestTime / kCentisecondsPerMinute;
constexpr int64_t kLongestSeconds = kLongestTime / kCentisecondsPerSecond;
constexpr int64_t kHighestSecondOfMinute = 59;

// Takes 64 bits so that callers can multiply first and narrow afterwards. The lower bound is
// -INT32_MAX, not INT32_MIN, so a stored time can be negated without overflow.
int32_t ClampTime(int64_t t) { return static_cast<int32_t>(std::clamp<int64_t>(t, -kLongestTime, kLongestTime)); }

// A word read as a whole number, 0 when it is none (an answer of the time drill).
int IntegerOrZero(const char* word) {
  // The result of the read is ignored, so the starting 0 is the answer for a word that is no
  // number. The bounds keep the value within int.
  int64_t value = 0;
  ReadBoundedInteger(word, -kLongestTime, kLongestTime, &value);
  return static_cast<int>(value);
}

// Minutes, or minutes:seconds with the seconds below 60, as centiseconds ("5" is 30000,
// "0:30" is 3000).
bool ReadMinutesText(const char* word, int64_t& centiseconds) {
  char minutes_text[16];
  const char* colon = std::strchr(word, ':');
  // The minutes are what stands before the colon, or the whole word without one. They are copied
  // out because the reader needs a terminated string; 15 characters is the most that fits beside
  // the terminator.
  const size_t length = colon ? static_cast<size_t>(colon - word) : std::strlen(word);
  if (length >= sizeof minutes_text) return false;
  std::memcpy(minutes_text, word, length);
  minutes_text[length] = 0;
  int64_t minutes = 0, seconds = 0;
  if (!ReadBoundedInteger(minutes_text, 0, kLongestMinutes, &minutes)) return false;
  if (colon && !ReadBoundedInteger(colon + 1, 0, kHighestSecondOfMinute, &seconds)) return false;
  const int64_t total = minutes * kCentisecondsPerMinute + seconds * kCentisecondsPerSecond;
  // Both parts can be in range while their sum is not: 357913:56 gives 2147483600 and passes,
  // 357913:57 gives 2147483700 and is refused. The caller's variable is written only on success.
  if (total > kLongestTime) return false;
  centiseconds = total;
  return true;
}

// Seconds, possibly with a fraction ("0.5"): the whole word, never negative, at most the
// longest time.
bool ReadSecondsValue(const char* word, double& seconds) {
  char* end = nullptr;
  const double value = std::strtod(word, &end);
  // Written as !(value >= 0) so that NaN, which fails every comparison, is refused together with
  // negative numbers. The test on *end refuses trailing text such as "5s", and the upper limit
  // refuses infinity.
  if (end == word || *end != '\0' || !(value >= 0) || value > static_cast<double>(kLongestSeconds)) return false;
  seconds = value;
  return true;
}

bool ReadSecondsText(const char* word, int64_t& centiseconds) {
  double seconds;
  if (!ReadSecondsValue(word, seconds)) return false;
  // Rounds instead of truncating, because a decimal fraction is seldom exact in binary: 0.29 times
  // 100 comes out just under 29 and must still give 29.
  centiseconds = std::min<int64_t>(std::llround(seconds * kCentisecondsPerSecond), kLongestTime);
  return true;
}

// Whole minutes as "%d", otherwise minutes and seconds ("0:30").
const char* MinutesText(int64_t centiseconds) {
  // The buffer is static, so the text holds only until the next call. Use it up before calling
  // again, and never take two results in one print.
  static char text[32];
  // 33000 leaves a remainder of 3000, so it prints 33000 / 6000 = 5 and 330 % 60 = 30 as "5:30";
  // 30000 prints as "5".
  if (centiseconds % 6000 == 0)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(centiseconds / 6000));
  else
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(centiseconds / 6000),
                  static_cast<int>(centiseconds / 100 % 60));
  return text;
}

// Whole seconds as "%d", otherwise with the fraction ("0.5").
const char* SecondsText(int64_t centiseconds) {
  // Shared by all calls, as in MinutesText: the next call overwrites the text.
  static char text[32];
  // The shortest exact form is chosen: 1200 prints as "12", 50 as "0.5" and 25 as "0.25".
  if (centiseconds % 100 == 0)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(centiseconds / 100));
  else if (centiseconds % 10 == 0)
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(centiseconds) / 100.0);
  else
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(centiseconds) / 100.0);
  return text;
}

// A clock may be negative after the flag has fallen. Converted straight to unsigned it would show
// as a huge time, so it is shown as 0.
uint32_t ShownTime(int64_t t) { return static_cast<uint32_t>(std::clamp<int64_t>(t, 0, UINT32_MAX)); }

// Declared apart from its body because GCC does not take the attribute after the parameters of a
// definition. With it the compiler checks the arguments against the format string.
void WriteLogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteLogLine(const char* format, ...) {
  // Without an open log the line is dropped silently, so callers need no check of their own.
  if (!console_log_stream) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(console_log_stream, format, args);
  va_end(args);
  // Flushed at once, so the line is handed on even if the program stops abruptly later.
  std::fflush(console_log_stream);
}

void ReportMovesToControl() {
  // Only mode 1 counts as sudden death here. Mode 2 still has a first period with a number of
  // moves, so it reports moves_to_go.
  if (time_control.sudden_death_mode == 1)
    EmitText(MessageGeneral, "Sudden-death time control in effect\n");
  else
    EmitText(MessageGeneral, "%d moves to next time control (Morvik)\n", time_control.moves_to_go);
}

// The drill's answers are ordinary input lines.
int ReadCommandLine(char* buffer, int room) { return TakeInputLine(1, buffer, room) == 1; }

}  // namespace

// Reads the number of moves, the base time in minutes or minutes:seconds, and the increment in
// seconds. "level 40 5:30 0.5" gives 40 moves, 33000 and 50 centiseconds. All three are read into
// locals first, so a refused line leaves the time control as it was.
CommandResult RunLevelCommand(SearchBlock*, int word_count, const char* const* words) {
  int64_t moves = 0, base = 0, increment = 0;
  // A game with neither base time nor increment has no time to divide.
  if (word_count < 4 || !ReadBoundedInteger(words[1], 0, kHighestMoveNumber, &moves) ||
      !ReadMinutesText(words[2], base) || !ReadSecondsText(words[3], increment) || (base == 0 && increment == 0)) {
    PrintDirect("usage:  level <nmoves> <stime> <inc>\n");
    return CommandDone;
  }
  TimeControl& tc = time_control;
  tc.move_increment = static_cast<int32_t>(increment);
  // Zero moves means the whole game must be played in the base time.
  if (moves == 0) {
    tc.sudden_death_mode = 1;
    // Sudden death still needs a count of moves that is not zero; 1000 is the figure
    // RunTimeCommand uses as well.
    tc.primary_moves = tc.moves_to_go = 1000;
    EmitText(MessageGeneral, " game/%s minutes primary time control\n", MinutesText(base));
  } else {
    tc.sudden_death_mode = 0;
    // The typed period repeats: the second one gets the same moves and, further down, the same
    // time.
    tc.primary_moves = tc.secondary_moves = tc.moves_to_go = static_cast<int32_t>(moves);
    EmitText(MessageGeneral, "%d moves/%s minutes primary time control\n", tc.primary_moves, MinutesText(base));
    EmitText(MessageGeneral, "%d moves/%s minutes secondary time control\n", tc.secondary_moves, MinutesText(base));
  }
  if (increment) EmitText(MessageGeneral, "increment %s seconds.\n", SecondsText(increment));
  // The cast loses nothing, since ReadMinutesText refuses totals beyond 32 bits. Both clocks start
  // again at the full base time.
  tc.primary_time = tc.secondary_time = static_cast<int32_t>(base);
  tc.own_clock = tc.opponent_clock = static_cast<int32_t>(base);
  // Done last, once the new time control is in place. An adaptive_nps of 0 leaves the tables at
  // their present size.
  if (adaptive_nps) SizeTablesAdaptively();
  return CommandDone;
}

// Two commands under one word. In xboard or ICS mode it sets the engine's remaining clock in
// centiseconds; otherwise it defines a whole time control from up to five words.
CommandResult RunTimeCommand(SearchBlock*, int word_count, const char* const* words) {
  if (search_modes.xboard_mode || search_modes.ics_mode) {
    // An interface gets no usage line for a missing argument; the clock just stays as it is.
    if (word_count < 2) return CommandDone;
    // Interfaces send a negative time once the flag has fallen.
    int64_t clock;
    if (!ReadIntegerArgument(words[1], -kLongestTime, kLongestTime, "usage:  time <time(unit=.01 secs))>\n", &clock))
      return CommandDone;
    time_control.own_clock = static_cast<int32_t>(clock);
    WriteLogLine("time remaining: %s (Morvik).\n", FormatTimeColumn(ShownTime(time_control.own_clock)));
    return CommandDone;
  }
  // Only the form that redefines the time control waits for the search to end. The clock update
  // above is accepted at any moment.
  if (SearchIsBusy()) return CommandNotNow;
  int mode = 0;
  // These defaults stand for words left out: a bare "time" means 60 moves in 30 minutes without
  // increment.
  int64_t moves = 60, minutes = 30, increment = 0;
  bool sound = true;
  if (word_count > 1) {
    // "sd" in the first place makes the first period the whole game, with 1000 as its count of
    // moves.
    if (std::strcmp(words[1], "sd") == 0) {
      mode = 1;
      moves = 1000;
    } else {
      sound = ReadBoundedInteger(words[1], 1, kHighestMoveNumber, &moves);
    }
  }
  if (word_count > 2) sound = sound && ReadBoundedInteger(words[2], 1, kLongestMinutes, &minutes);
  // The second period starts as a copy of the first, so this must come after the first two words
  // are read. "time 40 90" therefore repeats 40 moves in 90 minutes.
  int64_t moves2 = moves, minutes2 = minutes;
  if (word_count > 3) {
    // "sd" in the third place gives a first period by moves and then the rest of the game in a
    // fixed time. "time 40 120 sd 60" stores mode 2, 40 moves in 720000 centiseconds, then 360000
    // for the rest.
    if (std::strcmp(words[3], "sd") == 0) {
      mode = 2;
      moves2 = 1000;
    } else {
      sound = sound && ReadBoundedInteger(words[3], 1, kHighestMoveNumber, &moves2);
    }
  }
  // Once sound is false the && skips the later reads, so one bad word is enough to refuse the
  // line.
  if (word_count > 4) sound = sound && ReadBoundedInteger(words[4], 1, kLongestMinutes, &minutes2);
  if (word_count > 5) sound = sound && ReadBoundedInteger(words[5], 0, kLongestSeconds, &increment);
  // A period of no moves or no minutes cannot be shared out.
  if (!sound || moves <= 0 || minutes <= 0 || moves2 <= 0 || minutes2 <= 0 || increment < 0) {
    PrintDirect("usage:  time [<nmoves>|sd] [<minutes>] [<nmoves>|sd] [<minutes>] [<inc>]\n");
    return CommandDone;
  }
  TimeControl& tc = time_control;
  tc.sudden_death_mode = mode;
  tc.primary_moves = tc.moves_to_go = static_cast<int32_t>(moves);
  tc.primary_time = ClampTime(minutes * 6000);
  tc.secondary_moves = static_cast<int32_t>(moves2);
  tc.secondary_time = ClampTime(minutes2 * 6000);
  tc.move_increment = ClampTime(increment * 100);
  tc.own_clock = tc.opponent_clock = tc.primary_time;
  // The surplus starts as a sixth of the first period: 30 minutes are 180000, which gives 30000,
  // or five minutes. The surplus command can replace it afterwards, so it must be typed after this
  // one.
  tc.surplus_margin = tc.primary_time / 6;
  if (mode == 1) {
    EmitText(MessageGeneral, " game/%d minutes primary time control\n", static_cast<int>(minutes));
  } else {
    EmitText(MessageGeneral, "%d moves/%d minutes primary time control\n", static_cast<int>(moves),
             static_cast<int>(minutes));
    // In the branch for modes 0 and 2 the second period is described too; mode 1 has none to
    // describe.
    if (mode == 0)
      EmitText(MessageGeneral, "%d moves/%d minutes secondary time control\n", static_cast<int>(moves2),
               static_cast<int>(minutes2));
    else
      EmitText(MessageGeneral, "game/%d minutes secondary time control\n", static_cast<int>(minutes2));
  }
  if (increment) EmitText(MessageGeneral, "increment %d seconds.\n", static_cast<int>(increment));
  return CommandDone;
}

CommandResult RunOpponentTimeCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  otime <time(unit=.01 secs))>\n");
    return CommandDone;
  }
  int64_t clock;
  // Negative times are accepted, as for the engine's own clock. The bounds make the narrowing to
  // int below exact.
  if (!ReadIntegerArgument(words[1], -kLongestTime, kLongestTime, "usage:  otime <time(unit=.01 secs))>\n", &clock))
    return CommandDone;
  const int n = static_cast<int>(clock);
  time_control.opponent_clock = n;
  WriteLogLine("time remaining: %s (opponent).\n", FormatTimeColumn(ShownTime(n)));
  // The result is claimed only when the flag command has turned this on, xboard mode is in use and
  // at most one centisecond is left.
  if (time_control.flag_enabled && search_modes.xboard_mode && n <= 1) {
    // The clock that ran out is the opponent's, so an engine playing White claims 1-0 and one
    // playing Black 0-1.
    if (game.engine_plays_white)
      PrintDirect("1-0 {Black ran out of time}\n");
    else
      PrintDirect("0-1 {White ran out of time}\n");
  }
  return CommandDone;
}

// The two words are White's and Black's seconds, whichever side the engine has. With the engine
// playing Black, "timeleft 300 240" sets own_clock to 24000 and opponent_clock to 30000.
CommandResult RunTimeLeftCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 3) {
    PrintDirect("usage:  timeleft <wtime> <btime>\n");
    return CommandDone;
  }
  const char* usage = "usage:  timeleft <wtime> <btime>\n";
  int64_t white_seconds, black_seconds;
  // Both words are read before either clock changes. The limits in seconds also keep the products
  // below within 32 bits.
  if (!ReadIntegerArgument(words[1], -kLongestSeconds, kLongestSeconds, usage, &white_seconds) ||
      !ReadIntegerArgument(words[2], -kLongestSeconds, kLongestSeconds, usage, &black_seconds))
    return CommandDone;
  const int32_t white_time = static_cast<int32_t>(white_seconds * kCentisecondsPerSecond);
  const int32_t black_time = static_cast<int32_t>(black_seconds * kCentisecondsPerSecond);
  time_control.own_clock = game.engine_plays_white ? white_time : black_time;
  time_control.opponent_clock = game.engine_plays_white ? black_time : white_time;
  WriteLogLine("time remaining: %s (Morvik).\n", FormatTimeColumn(ShownTime(time_control.own_clock)));
  WriteLogLine("time remaining: %s (opponent).\n", FormatTimeColumn(ShownTime(time_control.opponent_clock)));
  return CommandDone;
}

CommandResult RunSetTimeControlCommand(SearchBlock*, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  int64_t moves = 0;
  // Zero moves to the next control would leave the share of a move undefined.
  if (word_count < 4 || !ReadBoundedInteger(words[1], 1, kHighestMoveNumber, &moves)) {
    PrintDirect("usage:  settc <moves> <ctime> <otime>\n");
    return CommandDone;
  }
  time_control.moves_to_go = static_cast<int32_t>(moves);
  // The parsed number is taken as minutes here, hence 6000. It is widened to 64 bits before the
  // multiplication, which could overflow int, and ClampTime then brings it back into range.
  time_control.own_clock = ClampTime(static_cast<int64_t>(ParseTimeText(words[2])) * 6000);
  time_control.opponent_clock = ClampTime(static_cast<int64_t>(ParseTimeText(words[3])) * 6000);
  EmitText(MessageGeneral, "time remaining: %s (Morvik).\n", FormatTimeColumn(ShownTime(time_control.own_clock)));
  EmitText(MessageGeneral, "time remaining: %s (opponent).\n",
           FormatTimeColumn(ShownTime(time_control.opponent_clock)));
  ReportMovesToControl();
  return CommandDone;
}

// Each clock changes only if its word is given, so a bare "clock" just shows the two times.
// RunTimeDrill depends on that when it calls this with one word.
CommandResult RunClockCommand(SearchBlock*, int word_count, const char* const* words) {
  TimeControl& tc = time_control;
  if (word_count > 1) tc.own_clock = ClampTime(static_cast<int64_t>(ParseTimeText(words[1])) * 6000);
  if (word_count > 2) tc.opponent_clock = ClampTime(static_cast<int64_t>(ParseTimeText(words[2])) * 6000);
  // The reserve must stay smaller than the time that is left, or nothing would remain for
  // thinking. The test also runs when the clocks are only shown, so a plain "clock" can reset the
  // reserve to 0.
  if (tc.own_clock <= tc.operator_reserve) {
    EmitText(MessageAlways, "ERROR:  remaining time less than operator time\n");
    EmitText(MessageAlways, "ERROR:  resetting operator time to 0:00.\n");
    EmitText(MessageAlways, "ERROR:  use \"operator n\" command to correct.\n");
    tc.operator_reserve = 0;
  }
  EmitText(MessageGeneral, "time remaining %s (Morvik)", FormatHoursMinutes(ShownTime(tc.own_clock)));
  EmitText(MessageGeneral, "  %s (opponent).\n", FormatHoursMinutes(ShownTime(tc.opponent_clock)));
  ReportMovesToControl();
  return CommandDone;
}

CommandResult RunOperatorCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  operator <seconds>\n");
    return CommandDone;
  }
  int seconds = ParseTimeText(words[1]);
  // Unlike in settc and clock, the result of ParseTimeText counts as seconds here, so the factor
  // is 100: a parsed 5 reserves 500 centiseconds.
  time_control.operator_reserve = ClampTime(static_cast<int64_t>(seconds) * 100);
  EmitText(MessageGeneral, "reserving %d seconds per move for operator overhead.\n", seconds);
  return CommandDone;
}

CommandResult RunSurplusCommand(SearchBlock*, int word_count, const char* const* words) {
  // Without an argument the present surplus is only shown.
  if (word_count > 1) {
    int64_t minutes;
    if (!ReadIntegerArgument(words[1], 0, kLongestMinutes, "usage:  surplus <minutes>\n", &minutes))
      return CommandDone;
    // Minutes become centiseconds, so "surplus 5" stores 30000. The limit given to the reader
    // keeps the product within 32 bits.
    time_control.surplus_margin = static_cast<int32_t>(minutes * kCentisecondsPerMinute);
  }
  EmitText(MessageGeneral, "time surplus set to %s.\n", FormatTimeColumn(ShownTime(time_control.surplus_margin)));
  return CommandDone;
}

CommandResult RunUsageCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  usage <percentage>\n");
    return CommandDone;
  }
  int percent;
  if (!ReadIntegerArgument(words[1], INT_MIN, INT_MAX, "usage:  usage <percentage>\n", &percent)) return CommandDone;
  // A number out of range is not refused but pulled to the nearest bound: "usage 80" stores 50,
  // and the line printed below shows the stored value.
  time_control.usage_percent = std::clamp(percent, -50, 50);
  EmitText(MessageGeneral, "time usage up front set to %d percent increase/(-)decrease.\n",
           time_control.usage_percent);
  return CommandDone;
}

CommandResult RunTimeBookCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 3) {
    PrintDirect("usage:  timebook <percentage> <move span>\n");
    return CommandDone;
  }
  const char* usage = "usage:  timebook <percentage> <move span>\n";
  int percent, span;
  if (!ReadIntegerArgument(words[1], INT_MIN, INT_MAX, usage, &percent) ||
      !ReadIntegerArgument(words[2], INT_MIN, INT_MAX, usage, &span))
    return CommandDone;
  // A value out of range is reported and replaced by 0, and the command goes on. "timebook 600 10"
  // thus stores 0 percent with a span of 10.
  if (percent < 0 || percent > 500) {
    EmitText(MessageAlways, "ERROR, factor must be >= 0 and <= 500\n");
    percent = 0;
  }
  if (span < 0 || span > 30) {
    EmitText(MessageAlways, "ERROR, span must be >= 0 and <= 30\n");
    span = 0;
  }
  time_control.timebook_percent = percent;
  time_control.timebook_span = span;
  return CommandDone;
}

CommandResult RunSearchTimeCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  st <time>\n");
    return CommandDone;
  }
  double seconds;
  if (!ReadSecondsValue(words[1], seconds)) {
    PrintDirect("usage:  st <time>\n");
    return CommandDone;
  }
  // The cast drops anything below a centisecond, so 1.239 seconds become 123. The message below
  // prints the stored time, not the typed one.
  time_control.fixed_move_time = ClampTime(static_cast<int64_t>(seconds * kCentisecondsPerSecond));
  EmitText(MessageGeneral, "search time set to %.2f.\n", static_cast<double>(time_control.fixed_move_time) / 100.0);
  return CommandDone;
}

CommandResult RunSearchDepthCommand(SearchBlock*, int word_count, const char* const* words) {
  // The handler serves two command words, and words[0] decides which usage text is shown.
  const char* usage = std::strcmp(words[0], "depth") == 0 ? "usage:  depth <n>\n" : "usage:  sd <depth>\n";
  // 0 is no limit.
  if (!ReadIntegerArgument(word_count > 1 ? words[1] : nullptr, 0, INT32_MAX, usage, &search_limits.depth_limit))
    return CommandDone;
  EmitText(MessageGeneral, "search depth set to %d.\n", search_limits.depth_limit);
  return CommandDone;
}

CommandResult RunSearchNodesCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  sn <nodes>\n");
    return CommandDone;
  }
  int64_t nodes;
  if (!ReadIntegerArgument(words[1], 0, INT64_MAX, "usage:  sn <nodes>\n", &nodes)) return CommandDone;
  search_limits.node_limit = static_cast<uint64_t>(nodes);
  EmitText(MessageGeneral, "search nodes set to %" PRIu64 ".\n", search_limits.node_limit);
  // Any accepted node count, 0 included, also switches pondering off. No later branch here turns
  // it on again.
  search_modes.ponder_enabled = 0;
  return CommandDone;
}

CommandResult RunSearchMoveCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count < 2) {
    PrintDirect("usage:  search <move>\n");
    return CommandDone;
  }
  // The parser gets a local copy of the word, cut to the room for move text if it is longer.
  char text[kMoveTextLimit + 1];
  std::snprintf(text, sizeof text, "%s", words[1]);
  MoveWord move = ParseMoveText(block, text, 0, game.side_to_move, 1, 0);
  if (!move) {
    // The word is copied afresh, so the second attempt starts from what was typed whatever the
    // first one did to the buffer.
    std::snprintf(text, sizeof text, "%s", words[1]);
    // If the move does not fit the side to move, it is tried for the other side. A zero MoveWord
    // after both attempts means that neither reading gave a move.
    move = ParseMoveText(block, text, 0, game.side_to_move ^ 1, 1, 0);
  }
  if (!move) {
    PrintDirect("illegal move.\n");
    return CommandDone;
  }
  // Nothing is searched yet; the move is only stored as a limit in search_limits.
  search_limits.forced_root_move = move;
  return CommandDone;
}

CommandResult RunNoiseCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  noise <n>\n");
    return CommandDone;
  }
  int64_t nodes;
  if (!ReadIntegerArgument(words[1], 0, INT64_MAX, "usage:  noise <n>\n", &nodes)) return CommandDone;
  // The reader admits nothing below 0, so the conversion to unsigned keeps the value.
  search_limits.noise_nodes = static_cast<uint64_t>(nodes);
  EmitText(MessageGeneral, "noise level set to %" PRIu64 ".\n", search_limits.noise_nodes);
  return CommandDone;
}

CommandResult RunMoveNumberCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  mn <number>\n");
    return CommandDone;
  }
  // The reader gets the address of the game's own move number, so there is no local to copy from.
  // Numbers start at 1.
  if (!ReadIntegerArgument(words[1], 1, kHighestMoveNumber, "usage:  mn <number>\n", &game_progress.current_move_number))
    return CommandDone;
  EmitText(MessageGeneral, "move number set to %d\n", game_progress.current_move_number);
  return CommandDone;
}

// Plays through a time control without a game. Each round allots time for a move, asks how much
// was used, charges it, shows the clocks and goes on to the next move number. It ends when no line
// can be read or the answer is negative. The line source is a parameter, so the loop does not
// depend on standard input.
void RunTimeDrill(LineReader read_line) {
  const char* clock_words[1] = {"clock"};
  for (;;) {
    AllotMoveTime(kSearchForMove);
    PrintDirect("time used? ");
    char line[256];
    if (!read_line(line, sizeof line)) break;
    int used = IntegerOrZero(line);
    if (used < 0) break;
    // An answer of 0, or one that is no number, stands for the time just allotted. AllotMoveTime
    // must therefore have run earlier in the same round.
    if (used == 0) used = move_budget.target_time;
    ChargeClock(used, 1);
    ChargeClock(used, 0);
    // One word makes the command only show the clocks. The null block does no harm, since
    // RunClockCommand does not use that parameter.
    RunClockCommand(nullptr, 1, clock_words);
    // Advanced after the charges and before the next AllotMoveTime, so each round is budgeted
    // under its own move number.
    game_progress.current_move_number += 1;
  }
}

CommandResult RunTimeDrillCommand(SearchBlock*, int, const char* const*) {
  RunTimeDrill(ReadCommandLine);
  return CommandDone;
}

CommandResult RunTraceCommand(SearchBlock*, int word_count, const char* const* words) {
  PrintDirect("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  if (word_count < 2) {
    PrintDirect("usage:  trace <depth>\n");
    return CommandDone;
  }
  // The notice above does not end the command: a valid depth is still stored and echoed.
  if (!ReadIntegerArgument(words[1], 0, INT32_MAX, "usage:  trace <depth>\n", &search_limits.trace_level))
    return CommandDone;
  PrintDirect("trace=%d\n", search_limits.trace_level);
  return CommandDone;
}

// Only the exact words "on" and "off" change the setting. Anything else, or no argument, prints
// the usage and leaves it alone; a change is made without a message.
CommandResult RunSwindleCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count > 1 && std::strcmp(words[1], "on") == 0)
    search_limits.swindle_enabled = 1;
  else if (word_count > 1 && std::strcmp(words[1], "off") == 0)
    search_limits.swindle_enabled = 0;
  else
    PrintDirect("usage:  swindle on|off\n");
  return CommandDone;
}

CommandResult RunFlagCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  flag on|off\n");
    return CommandDone;
  }
  // Another word changes nothing, and the line below then simply reports the present state.
  // RunOpponentTimeCommand reads this setting before it claims a win on time.
  if (std::strcmp(words[1], "on") == 0)
    time_control.flag_enabled = 1;
  else if (std::strcmp(words[1], "off") == 0)
    time_control.flag_enabled = 0;
  EmitText(MessageGeneral, "%s", time_control.flag_enabled ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return CommandDone;
}
