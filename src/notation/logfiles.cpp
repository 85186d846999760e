#include "notation/logfiles.h"

#include <cstring>

#include "notation/emit.h"

char log_dir[kLogDirRoom] = ".";
FILE* game_history_stream = nullptr;
int next_log_number = 0;
char log_file_name[kLogNameRoom] = "";
char game_file_name[kLogNameRoom] = "";

int BuildLogNames(int number) {
  int log_length = snprintf(log_file_name, sizeof log_file_name, "%s/log.%03d", log_dir, number);
  int game_length = snprintf(game_file_name, sizeof game_file_name, "%s/game.%03d", log_dir, number);
  if (log_length < 0 || game_length < 0 || log_length >= kLogNameRoom || game_length >= kLogNameRoom) {
    log_file_name[0] = 0;
    game_file_name[0] = 0;
    return 0;
  }
  return 1;
}

// 1 when the log of that number can be opened for reading.
static int LogExists(int number) {
  if (!BuildLogNames(number)) return 0;
  FILE* probe = fopen(log_file_name, "r");
  if (!probe) return 0;
  fclose(probe);
  return 1;
}

int NextLogNumber() {
  int n;
  if (next_log_number == 0) {
    for (n = 1; n <= kFirstProbeLimit; n++)
      if (!LogExists(n)) break;
  } else {
    // Counting on (or from a preset number) must not overwrite an earlier run's files.
    n = next_log_number;
    while (n < kLastLogNumber && LogExists(n)) n++;
  }
  next_log_number = n + 1;
  return n;
}

void CloseLogPair() {
  if (console_log_stream) {
    fclose(console_log_stream);
    console_log_stream = nullptr;
  }
  if (game_history_stream) {
    fclose(game_history_stream);
    game_history_stream = nullptr;
  }
}

LogPairResult OpenNextLogPair() {
  CloseLogPair();
  int n = NextLogNumber();
  if (!BuildLogNames(n)) return LogPairNoHistory;
  console_log_stream = fopen(log_file_name, "w");
  game_history_stream = fopen(game_file_name, "w+");
  if (!game_history_stream) return LogPairNoHistory;
  return console_log_stream ? LogPairOpened : LogPairNoLog;
}
