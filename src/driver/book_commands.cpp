// Each handler takes the interpreter's words and calls the book's working.
#include "driver/book_commands.h"

#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/build.h"
#include "book/choose.h"
#include "book/learn.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/paths.h"
#include "driver/startup.h"
#include "search/records.h"

namespace {

// A mate found this far off foretells the result.
constexpr int kForeseenMateScore = MateValue - 200;

const char* const* Words() { return WordPointers(); }

LearnGame GameForLearning() { return {game.engine_moves_since_book, game.engine_plays_white != 0}; }

}  // namespace

CommandResult RunBookTableCommand(SearchBlock* block) {
  if (input.word_count > 1 && std::strcmp(input.words[1], "create") == 0) return RunCreateTableCommand(block);
  RunBookOptionCommand(input.word_count, Words(), paths.book_dir);
  return CommandDone;
}

CommandResult RunBookwTableCommand(SearchBlock*) {
  RunBookWeightCommand(input.word_count, Words());
  return CommandDone;
}

CommandResult RunCreateTableCommand(SearchBlock* block) {
  // The build reads positions of its own, but it replaces the book a search may be reading.
  if (SearchIsBusy()) return CommandNotNow;
  if (SplitForFileName() < 0) return CommandDone;
  // Setting up a game's FEN still writes the game's side to move and may drop its start.
  const Color kept_side = game.side_to_move;
  char kept_fen[kInitialFenRoom];
  std::memcpy(kept_fen, game.initial_fen, sizeof kept_fen);
  const BookBuildOutcome outcome = RunCreateCommand(input.word_count, Words(), kVersionText);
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

CommandResult RunLearnTableCommand(SearchBlock*) {
  RunLearnCommand(input.word_count, Words());
  return CommandDone;
}

CommandResult RunModeTableCommand(SearchBlock*) {
  RunBookModeCommand(input.word_count, Words());
  return CommandDone;
}

CommandResult RunShowTableCommand(SearchBlock*) {
  RunShowCommand(input.word_count, Words());
  return CommandDone;
}

void LearnAfterEngineMove(int move_value) {
  if (game.engine_moves_since_book == 0) RecordBookMove();
  else LearnBook(GameForLearning(), game.recent_search_value, prior_pv.path_iteration + 2, false, LearnSampleMove);
  if (std::abs(move_value) <= kForeseenMateScore) return;
  const bool white_wins = (move_value >= 0) == (game.engine_plays_white != 0);
  LearnFromResult(white_wins ? kResultLearnScore : -kResultLearnScore);
}

void LearnAtGameEnd(int white_value) {
  if (game.engine_moves_since_book != 0) LearnBook(GameForLearning(), white_value, 0, false, LearnGameOver);
}

void LearnFromResult(int white_value) { LearnBook(GameForLearning(), white_value, 0, true, LearnResult); }
