#include "notation/logfiles.h"

#include <cstring>

#include "notation/emit.h"
#include "platform/files.h"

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

// 1 when the log or the game history of that number exists.
static int LogExists(int number) {
  if (!BuildLogNames(number)) return 0;
  return FileExists(log_file_name) || FileExists(game_file_name);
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
  // Another engine in the same directory may take a number between the look and the
  // creation: both files are created only where none exists, else the next number is tried.
  for (int attempt = 0; attempt < kLastLogNumber; attempt++) {
    int n = NextLogNumber();
    if (!BuildLogNames(n)) return LogPairNoHistory;
    int existed = 0;
    game_history_stream = CreateFileExclusively(game_file_name, "w+", &existed);
    if (!game_history_stream) {
      if (existed && n < kLastLogNumber) continue;
      return LogPairNoHistory;
    }
    console_log_stream = CreateFileExclusively(log_file_name, "w", &existed);
    if (!console_log_stream && existed && n < kLastLogNumber) {
      fclose(game_history_stream);
      game_history_stream = nullptr;
      remove(game_file_name);
      continue;
    }
    return console_log_stream ? LogPairOpened : LogPairNoLog;
  }
  return LogPairNoHistory;
}

int RefuseCommandFile(int descriptor, const char* name) {
  if (!DescriptorHoldsLines(descriptor)) {
    PrintDirect("ERROR.  %s is not a readable file, not read.\n", name);
    return 1;
  }
  if (SameOpenFile(descriptor, console_log_stream) || SameOpenFile(descriptor, game_history_stream)) {
    PrintDirect("ERROR.  %s is the engine's own log or game history, not read.\n", name);
    return 1;
  }
  return 0;
}
