/*
 * Turns the line in input.command_line into a handler call. ExecuteCommand splits it into
 * input.words, offers it to the glue commands once start-up is done, then to the shell escape, and
 * last looks it up in the command table. The row found may ask for another split with its own
 * delimiters before its handler runs. The line and its words are shared buffers, so a handler that
 * runs another command overwrites both.
 */
#include "driver/interpreter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/command_table.h"
#include "epd/glue/command_layer.h"
#include "notation/emit.h"
#include "search/iterate.h"

int SplitLine(const char* text, char (*words)[kWordRoom], const char* delimiters) {
  // A work copy, so that text may be one of the word buffers or be longer than a line may be.
  char work[kSplitRoom];
  size_t length = strnlen(text, kSplitRoom - 1);
  std::memcpy(work, text, length);
  work[length] = 0;
  for (int i = 0; i < kWordCount; ++i) words[i][0] = 0;
  int count = 0;
  const char* c = work;
  while (*c && count < kWordCount) {
    c += std::strspn(c, delimiters);
    if (!*c) break;
    size_t token = std::strcspn(c, delimiters);
    // An over-long word loses its tail: of 200 characters 127 are kept, and c still moves on by
    // 200, so the rest does not become a second word.
    size_t kept = token < kWordRoom - 1 ? token : kWordRoom - 1;
    std::memcpy(words[count], c, kept);
    words[count][kept] = 0;
    ++count;
    c += token;
  }
  return count;
}

// The prefix test runs one way: "an" matches "analyze", but a typed word longer than full fails at
// full's terminator.
int MatchCommandWord(const char* full, const char* typed) {
  if (!typed[0]) return 0;
  size_t length = std::strlen(typed);
  return std::strncmp(full, typed, length) == 0 ? 1 : 0;
}

namespace {

// False (reported) when a word of text between delimiters is longer than a word buffer holds.
bool WordsFit(const char* text, const char* delimiters) {
  const char* c = text;
  while (*c) {
    c += std::strspn(c, delimiters);
    const size_t length = std::strcspn(c, delimiters);
    if (length > kWordRoom - 1) {
      PrintDirect("ERROR.  a file name holds at most %d characters\n", kWordRoom - 1);
      return false;
    }
    c += length;
  }
  return true;
}

}  // namespace

CommandResult ExecuteCommand(SearchBlock* block) {
  char* line = input.command_line;
  int slashes = 0;
  for (const char* c = line; *c; ++c) slashes += *c == '/';
  // With a whole FEN placement on the line the slashes stay inside its first word.
  input.word_count = SplitLine(line, input.words, slashes >= 7 ? " \t;=" : " \t;=/");
  if (input.word_count == 0 || input.words[0][0] == '#') return CommandDone;

  if (driver.startup_done && MatchGlueCommand(line)) {
    if (SearchIsBusy()) return CommandNotNow;
    // The glue command may run a search of its own. The state is cleared so that a line found
    // waiting afterwards can only come from that search; otherwise the caller's state is put back.
    const int kept_input_state = driver.search_input_state;
    driver.search_input_state = InputNone;
    DispatchGlueCommand(line);
    if (driver.search_input_state == InputLineWaiting) return RunLineLeftBySearch(block);
    driver.search_input_state = kept_input_state;
    return CommandDone;
  }

  if (line[0] == '!') {
    if (!search_modes.xboard_mode) {
      std::fflush(stdout);
      int status = std::system(line + 1);
      (void)status;
    }
    return CommandDone;
  }

  const CommandRow* row = FindCommandRow(input.word_count, input.words, line);
  if (!row) return CommandNotRecognised;
  if (!row->handler) {
    EmitText(MessageAlways, "ERROR: \"%s\" is not available in this build\n", row->word);
    return CommandDone;
  }
  // WordsFit has to come before the split, because SplitLine cuts a long name without a report.
  if (row->split != SplitAtSlashes || row->whole_words) {
    const char* delimiters = SplitDelimiters(row->split);
    if (row->whole_words && !WordsFit(line, delimiters)) return CommandDone;
    input.word_count = SplitLine(line, input.words, delimiters);
  }
  return row->handler(block, input.word_count, WordPointers());
}

// An abbreviated command word is not found by strstr, and text is then empty. room must be at
// least 1.
void ArgumentTextOfLine(const char* command_word, char* text, size_t room) {
  const char* word = std::strstr(input.command_line, command_word);
  const char* c = word ? word + std::strlen(command_word) : "";
  c += std::strspn(c, " \t;=");
  size_t length = std::strlen(c);
  while (length > 0 && (c[length - 1] == ' ' || c[length - 1] == '\t')) length--;
  if (length >= room) length = room - 1;
  std::memcpy(text, c, length);
  text[length] = 0;
}

const char* const* WordPointers() {
  static const char* pointers[kWordCount];
  for (int i = 0; i < kWordCount; ++i) pointers[i] = input.words[i];
  return pointers;
}

CommandResult RunLineLeftBySearch(SearchBlock* block) {
  if (driver.search_input_state != InputLineWaiting) return CommandDone;
  // Cleared before the call so that the line runs once.
  driver.search_input_state = InputNone;
  return ExecuteCommand(block);
}
