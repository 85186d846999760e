// "logpath", "bookpath" and "tbpath": one handler that sets the directory its word names.
#include <cstdio>
#include <cstring>

#include "driver/commands/handlers.h"
#include "driver/interpreter.h"
#include "notation/emit.h"
#include "notation/logfiles.h"

namespace {

void CopySetting(char* setting, size_t room, const char* value) { std::snprintf(setting, room, "%s", value); }

}  // namespace

// The words keep '/' and ';' (the table's split for the rows): a path may hold them.
CommandResult RunPathCommand(SearchBlock*, int word_count, const char* const* words) {
  char command_word[kWordRoom];
  std::snprintf(command_word, sizeof command_word, "%s", words[0]);
  const bool log_word = MatchCommandWord("logpath", command_word);
  if ((log_word || MatchCommandWord("bookpath", command_word)) && console_log_stream) {
    EmitText(MessageAlways, "ERROR -- this must be used on command line only\n");
    // The next game would open its log pair there, and a game without a history cannot go on.
    if (log_word) return CommandDone;
  }

  if (word_count < 2) {
    PrintDirect("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    return CommandDone;
  }
  char value[kWordRoom];
  const char* word = words[1];
  if (std::strchr(word, '(')) {
    const char* close = std::strchr(word, ')');
    if (!close) {
      EmitText(MessageAlways, "ERROR multiple paths must be enclosed in ( and )\n");
      return CommandDone;
    }
    const char* start = word + 1;
    const int length = close > start ? static_cast<int>(close - start) : 0;
    std::snprintf(value, sizeof value, "%.*s", length, start);
  } else {
    std::snprintf(value, sizeof value, "%s", word);
  }

  if (std::strstr(command_word, "bookpath")) CopySetting(paths.book_dir, sizeof paths.book_dir, value);
  else if (std::strstr(command_word, "logpath")) CopySetting(log_dir, sizeof log_dir, value);
  else if (std::strstr(command_word, "tbpath")) CopySetting(paths.tb_dir, sizeof paths.tb_dir, value);
  return CommandDone;
}
