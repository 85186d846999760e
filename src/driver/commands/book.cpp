// The opening book: its options, weights, modes, the book moves of a position, building a book
// and learning.
#include <cstring>

#include "board/board.h"
#include "book/build.h"
#include "book/choose.h"
#include "book/learn.h"
#include "driver/commands/handlers.h"
#include "driver/game_setup.h"
#include "driver/interpreter.h"
#include "driver/startup.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "search/records.h"

// The words keep '/' and ';' (the table's split for the row): "create" reads file names.
CommandResult RunBookCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (word_count > 1 && std::strcmp(words[1], "create") == 0) return RunBookCreateCommand(block, word_count, words);
  RunBookOptionCommand(word_count, words, paths.book_dir);
  return CommandDone;
}

CommandResult RunBookWeightsCommand(SearchBlock*, int word_count, const char* const* words) {
  RunBookWeightCommand(word_count, words);
  return CommandDone;
}

CommandResult RunBookCreateCommand(SearchBlock* block, int word_count, const char* const* words) {
  // The build reads positions of its own, but it replaces the book a search may be reading.
  if (SearchIsBusy()) return CommandNotNow;
  // Setting up a game's FEN still writes the game's side to move and may drop its start.
  const Color kept_side = game.side_to_move;
  char kept_fen[kInitialFenRoom];
  std::memcpy(kept_fen, game.initial_fen, sizeof kept_fen);
  const BookBuildOutcome outcome = RunCreateCommand(word_count, words, kVersionText);
  if (outcome == BookBuildFatal) ExitProgram(1);
  if (outcome == BookBuilt) {
    game.initial_fen[0] = 0;
    LoadStartPosition(block);
  } else {
    game.side_to_move = kept_side;
    std::memcpy(game.initial_fen, kept_fen, sizeof kept_fen);
  }
  return CommandDone;
}

CommandResult RunBookLearnCommand(SearchBlock*, int word_count, const char* const* words) {
  RunLearnCommand(word_count, words);
  return CommandDone;
}

CommandResult RunModeCommand(SearchBlock*, int word_count, const char* const* words) {
  RunBookModeCommand(word_count, words);
  return CommandDone;
}

CommandResult RunBookShowCommand(SearchBlock*, int word_count, const char* const* words) {
  RunShowCommand(word_count, words);
  return CommandDone;
}
