// Game files and the game record: reading and saving games, the tags, the history of moves and
// titled positions.
#include <cstdio>
#include <cstring>

#include "driver/commands/handlers.h"
#include "driver/game_record.h"
#include "driver/interpreter.h"
#include "driver/titled_position.h"
#include "notation/emit.h"
#include "search/iterate.h"

// The file-name rows keep '/' and ';' in the words and refuse over-long ones.
CommandResult RunReadCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  const bool append = std::strcmp(words[0], "reada") == 0;
  ReadGameRecord(block, word_count > 1 ? words[1] : nullptr, append);
  return CommandDone;
}

CommandResult RunSavegameCommand(SearchBlock*, int word_count, const char* const* words) {
  SaveGameRecord(word_count > 1 ? words[1] : nullptr);
  return CommandDone;
}

CommandResult RunPgnCommand(SearchBlock*, int word_count, const char* const* words) {
  SetGameTag(word_count, words);
  return CommandDone;
}

CommandResult RunTagsCommand(SearchBlock*, int, const char* const*) {
  WriteGameTags(stdout);
  std::fflush(stdout);
  return CommandDone;
}

CommandResult RunHistoryCommand(SearchBlock*, int, const char* const*) {
  ListGameHistory();
  return CommandDone;
}

CommandResult RunLoadCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count < 3) {
    PrintDirect("usage:  input <filename> title\n");
    return CommandDone;
  }
  LoadTitledPosition(block, words[1], words[2]);
  return CommandDone;
}
