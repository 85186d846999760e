/*
 * Feeds book learning from the course of a game: while the engine is in book its moves are
 * recorded, later moves give samples, and a foreseen mate or a known result is learned at once as
 * a score seen from White.
 */
#include "driver/book_learning.h"

#include <cstdlib>

#include "book/choose.h"
#include "book/learn.h"
#include "driver/state.h"
#include "search/iterate.h"
#include "search/records.h"

namespace {

// A mate found this far off foretells the result.
constexpr int kForeseenMateScore = MateValue - 200;

LearnGame GameForLearning() { return {game_progress.engine_moves_since_book, game.engine_plays_white != 0}; }

}  // namespace

void LearnAfterEngineMove(int move_value) {
  if (game_progress.engine_moves_since_book == 0) RecordBookMove();
  else LearnBook(GameForLearning(), game_progress.recent_search_value, prior_pv.path_iteration + 2, false, LearnSampleMove);
  if (std::abs(move_value) <= kForeseenMateScore) return;
  // The value is the engine's own view: negative with the engine as Black compares false with
  // false, so White wins.
  const bool white_wins = (move_value >= 0) == (game.engine_plays_white != 0);
  LearnFromResult(white_wins ? kResultLearnScore : -kResultLearnScore);
}

void LearnAtGameEnd(int white_value) {
  if (game_progress.engine_moves_since_book != 0) LearnBook(GameForLearning(), white_value, 0, false, LearnGameOver);
}

void LearnFromResult(int white_value) { LearnBook(GameForLearning(), white_value, 0, true, LearnResult); }
