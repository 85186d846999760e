/*
 * Keeps the game history as a file of fixed-size slots, one half-move each, and rebuilds the game
 * from it. A reset loads the start position and plays slots back until the wanted move number is
 * reached with the same side to move. Take-backs reach the same code by writing a "reset" line for
 * the interpreter.
 */
#include "driver/game_reset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/time.h"

namespace {
// Nine characters and a newline, so slot 3 starts at byte 30; text written at another width would
// break the seeks.
constexpr long kHistorySlotBytes = 10;  // "%9s\n"
}

int ReadGameHistorySlot(int slot, char* word, int room) {
  word[0] = 0;
  if (!game_history_stream || slot < 0 || room < 10) return 0;
  if (std::fseek(game_history_stream, kHistorySlotBytes * slot, SEEK_SET) != 0) return 0;
  return std::fscanf(game_history_stream, "%9s", word) == 1;
}

void WriteGameHistoryText(int slot, const char* text) {
  if (!game_history_stream || slot < 0) return;
  std::fseek(game_history_stream, kHistorySlotBytes * slot, SEEK_SET);
  std::fprintf(game_history_stream, "%9.9s\n", text);
  std::fflush(game_history_stream);
}

// With white as 1 and black as 0, move 5 gives 8 half-moves when White is to move and 9 when Black
// is.
int GameHalfMoveCount() { return 2 * game.current_move_number - game.side_to_move - 1; }

CommandResult RunResetCommand(SearchBlock* block) {
  if (!game_history_stream) return CommandDone;
  if (SearchIsBusy()) return CommandNotNow;
  int n;
  if (!ReadIntegerArgumentOrZero(input.word_count > 1 ? input.words[1] : nullptr, 0, kHighestMoveNumber,
                                 "usage:  reset <movenumber>\n", &n))
    return CommandDone;
  game.ponder_move = 0;
  game.last_mate_value = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  game.game_ended = 0;
  game.draw_claims_made = 0;
  if (n == 0) {
    game.current_move_number = 1;
    return CommandDone;
  }
  // Taken before the start position is loaded, since that replaces the side to move.
  const int count = 2 * n - game.side_to_move - 1;
  iterate.root_side = game.side_to_move ^ 1;
  LoadStartPosition(block);
  // Replay begins with White even if the start position has Black to move; the "pass" in slot 0
  // then hands the turn over.
  game.side_to_move = white;
  game.current_move_number = 1;
  for (int i = 0; i < count; ++i) {
    char word[16];
    if (!ReadGameHistorySlot(i, word, sizeof word)) break;
    if (std::strcmp(word, "pass") != 0) {
      MoveWord move = ParseMoveText(block, word, 0, game.side_to_move, 0, 0);
      if (!move) {
        PrintDirect("ERROR!  move %s is illegal\n", word);
        break;
      }
      ApplyGameMove(block, move, game.side_to_move);
    }
    game.side_to_move ^= 1;
    if (game.side_to_move == white) game.current_move_number++;
  }
  game.engine_moves_since_book = 0;
  AnnounceMovesToNextControl();
  return CommandDone;
}

void AnnounceMovesToNextControl() {
  TimeControl& tc = time_control;
  tc.moves_to_go = tc.primary_moves - game.current_move_number + 1;
  // With 40 primary and 20 secondary moves, move 65 starts from -24 and two additions give 16. A
  // secondary count of zero would never end the loop, hence the test.
  if (tc.secondary_moves > 0)
    while (tc.moves_to_go <= 0) tc.moves_to_go += tc.secondary_moves;
  PrintDirect("NOTICE: %d moves to next time control\n", tc.moves_to_go);
}

void ResetToMoveNumber(SearchBlock* block, int move_number) {
  std::snprintf(input.command_line, sizeof input.command_line, "reset %d", move_number);
  ExecuteCommand(block);
}
