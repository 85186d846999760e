// The end of a game and of the program: draws, resignation, results, taking the game back to a
// move number, and "end"/"quit".
#include <cstdio>
#include <cstring>

#include "book/book_files.h"
#include "driver/book_learning.h"
#include "driver/commands/handlers.h"
#include "driver/draws.h"
#include "driver/game_reset.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"

namespace {

// A threshold in pawns beyond every score short of a mate.
constexpr int kHighestResignThreshold = MateValue / 100;

void SetResult(const char* text) {
  const size_t length = strnlen(text, sizeof game.game_result - 1);
  std::memcpy(game.game_result, text, length);
  game.game_result[length] = 0;
}

}  // namespace

CommandResult RunDrawCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    game.opponent_offered_draw = 1;
    if (game.engine_offered_draw) {
      EmitText(MessageAlways, "1/2-1/2 {Draw agreed}\n");
      SetResult("1/2-1/2");
    }
    return CommandDone;
  }
  const char* word = words[1];
  if (std::strcmp(word, "accept") == 0) {
    resign_draw.draw_acceptance_enabled = 1;
    EmitText(MessageGeneral, "accept draw offers\n");
  } else if (std::strcmp(word, "decline") == 0) {
    resign_draw.draw_acceptance_enabled = 0;
    EmitText(MessageGeneral, "decline draw offers\n");
  } else if (std::strcmp(word, "offer") == 0) {
    resign_draw.draw_offers_enabled = 1;
    EmitText(MessageGeneral, "offer draws\n");
  } else if (std::strcmp(word, "nooffer") == 0) {
    resign_draw.draw_offers_enabled = 0;
    EmitText(MessageGeneral, "do not offer draws\n");
  } else {
    EmitText(MessageGeneral, "usage: draw accept|decline|offer|nooffer\n");
  }
  return CommandDone;
}

CommandResult RunResignCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    if (game.engine_plays_white) {
      EmitText(MessageAlways, "result 1-0\n");
      SetResult("1-0");
    } else {
      EmitText(MessageAlways, "result 0-1\n");
      SetResult("0-1");
    }
    return CommandDone;
  }
  const char* usage = "usage:  resign [<pawns> [<moves>]]\n";
  int threshold, repeat = resign_draw.resign_repeat;
  if (!ReadIntegerArgumentOrZero(words[1], 0, kHighestResignThreshold, usage, &threshold)) return CommandDone;
  if (word_count == 3 && !ReadIntegerArgumentOrZero(words[2], 0, INT32_MAX, usage, &repeat))
    return CommandDone;
  resign_draw.resign_threshold = threshold;
  resign_draw.resign_repeat = repeat;
  if (resign_draw.resign_threshold != 0)
    EmitText(MessageGeneral, "resign after %d consecutive moves with score < %d.\n", resign_draw.resign_repeat,
             -resign_draw.resign_threshold);
  else
    EmitText(MessageGeneral, "disabled resignations.\n");
  return CommandDone;
}

// The words keep '/' (the table's split for the row): "1/2-1/2" is one word.
CommandResult RunResultCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) return CommandDone;
  const char* result = words[1];
  const bool white_won = std::strcmp(result, "1-0") == 0, black_won = std::strcmp(result, "0-1") == 0;
  if (!white_won && !black_won && std::strcmp(result, "1/2-1/2") != 0) return CommandDone;
  SetResult(result);
  LearnFromResult(white_won ? kResultLearnScore : black_won ? -kResultLearnScore : 0);
  return CommandDone;
}

CommandResult RunResetCommand(SearchBlock* block, int word_count, const char* const* words) {
  if (!game_history_stream) return CommandDone;
  if (SearchIsBusy()) return CommandNotNow;
  int n;
  if (!ReadIntegerArgumentOrZero(word_count > 1 ? words[1] : nullptr, 0, kHighestMoveNumber,
                                 "usage:  reset <movenumber>\n", &n))
    return CommandDone;
  ReplayGameToMoveNumber(block, n);
  return CommandDone;
}


CommandResult RunEndCommand(SearchBlock*, int, const char* const*) {
  // During a search the line waits until the search has ended and every thread has left it.
  if (search_running.load()) return CommandStopSearch;
  // The value of the engine's last move is kept from White's point of view.
  if (!game.engine_plays_white) game.engine_move_value = -game.engine_move_value;
  LearnAtGameEnd(game.engine_move_value);
  CloseMainAndStartBook();
  ExitProgram(0);
}
