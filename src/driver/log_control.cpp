/*
 * Switches the numbered log files on and off and copies the end of the log to the console or a
 * file. The open streams and file names are shared with the code that writes the log, and an empty
 * name or null stream means that there is no log to show.
 */
#include "driver/log_control.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/game_reset.h"
#include "driver/startup.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "platform/files.h"

namespace {

constexpr int kLogReadRoom = 128;          // a log line is read 127 characters at a time
constexpr long kMostLogLinesCounted = 99999999;

}  // namespace

// The old history is read into memory before the new pair is opened, up to the first slot that
// cannot be read. Each move goes back under its old slot number, so its place in the file still
// follows from move and side.
void SwitchLogOn() {
  std::vector<std::string> slots;
  char word[16];
  for (int slot = 0; slot < GameHalfMoveCount() && ReadGameHistorySlot(slot, word, sizeof word); ++slot)
    slots.emplace_back(word);
  OpenLogPair();
  for (size_t slot = 0; slot < slots.size(); ++slot) WriteGameHistoryText(static_cast<int>(slot), slots[slot].c_str());
}

void SwitchLogOff() {
  if (console_log_stream) {
    std::fclose(console_log_stream);
    console_log_stream = nullptr;
  }
  // The names go with the files: a later pair of another run may take the same names.
  if (log_file_name[0]) std::remove(log_file_name);
  if (game_file_name[0]) std::remove(game_file_name);
  log_file_name[0] = 0;
  game_file_name[0] = 0;
}

void PresetLogNumber(const char* digits) {
  if (next_log_number != 0) return;
  const long number = std::strtol(digits, nullptr, 10);
  // Text without digits gives 0, and numbers outside the range are moved to its nearer end.
  next_log_number = static_cast<int>(number < 0 ? 0 : number > kLastLogNumber ? kLastLogNumber : number);
}

void ShowLogTail(int count, const char* file_name) {
  if (count <= 0) return;
  if (!console_log_stream || !log_file_name[0]) {
    PrintDirect("no log file is open.\n");
    return;
  }
  // The log is read through a second stream, which sees only what has been flushed.
  std::fflush(console_log_stream);
  FILE* log = std::fopen(log_file_name, "rb");
  if (!log) {
    PrintDirect("unable to read %s.\n", log_file_name);
    return;
  }
  FILE* out = stdout;
  if (file_name) {
    out = OpenFileWithoutWaiting(file_name, "w");
    if (!out) {
      PrintDirect("unable to open %s for write.\n", file_name);
      std::fclose(log);
      return;
    }
  }
  char line[kLogReadRoom];
  // Pieces are counted, not whole lines: a line of 300 characters is read as 127, 127 and 47 with
  // its newline, and counts and prints as three.
  long lines = 0;
  while (lines < kMostLogLinesCounted && std::fgets(line, sizeof line, log)) ++lines;
  std::rewind(log);
  // With 50 pieces and a count of 10, 40 are skipped; a count above the total skips none.
  for (long skipped = 0; skipped < lines - count && std::fgets(line, sizeof line, log);) ++skipped;
  for (long shown = 0; shown < count && std::fgets(line, sizeof line, log); ++shown) {
    if (char* newline = std::strchr(line, '\n')) *newline = 0;
    if (char* carriage_return = std::strchr(line, '\r')) *carriage_return = ' ';
    std::fprintf(out, "%s\n", line);
  }
  std::fclose(log);
  if (file_name) std::fclose(out);
  else std::fflush(out);
}
