/*
 * Finds a position by its title in two scans over one open file, the second going on where the
 * first stopped. The "setboard" line found is handed to the interpreter whole, as if it had been
 * typed; without a match the file is closed and no command runs.
 */
#include "driver/titled_position.h"

#include <cstdio>
#include <cstring>

#include "driver/input.h"
#include "driver/interpreter.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "platform/files.h"

namespace {

constexpr int kLoadReadRoom = 128;  // lines are read 127 characters at a time

// The next line, its newline removed and its first carriage return a blank, with its words.
bool NextLine(FILE* file, char* line, char (*words)[kWordRoom], int* word_count) {
  if (!std::fgets(line, kLoadReadRoom, file)) return false;
  if (char* newline = std::strchr(line, '\n')) *newline = 0;
  // A blank separates words, so the last word of a line ending in "\r\n" does not keep the
  // carriage return.
  if (char* carriage_return = std::strchr(line, '\r')) *carriage_return = ' ';
  *word_count = SplitLine(line, words, " \t;\n");
  return true;
}

char load_words[kWordCount][kWordRoom];

}  // namespace

void LoadTitledPosition(SearchBlock* block, const char* file_name, const char* title) {
  FILE* file = OpenFileWithoutWaiting(file_name, "rb");
  if (!file) {
    PrintDirect("file does not exist.\n");
    return;
  }
  if (RefuseCommandFile(fileno(file), file_name)) {
    std::fclose(file);
    return;
  }
  char line[kLoadReadRoom];
  int count = 0;
  bool found = false;
  while (!found && NextLine(file, line, load_words, &count))
    found = count > 0 && std::strcmp(load_words[0], "title") == 0 && std::strstr(line, title);
  while (found && NextLine(file, line, load_words, &count)) {
    // The count is tested first because a line without words has no first word to compare.
    if (count == 0 || std::strcmp(load_words[0], "setboard") != 0) continue;
    std::snprintf(input.command_line, sizeof input.command_line, "%s", line);
    ExecuteCommand(block);
    break;
  }
  std::fclose(file);
}
