#include "driver/game_reset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/game_setup.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/time.h"

namespace {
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

int GameHalfMoveCount() { return 2 * game_progress.current_move_number - game.side_to_move - 1; }

void ReplayGameToMoveNumber(SearchBlock* block, int n) {
  game.ponder_move = 0;
  game_progress.last_mate_value = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  game.game_ended = 0;
  game.draw_claims_made = 0;
  if (n == 0) {
    game_progress.current_move_number = 1;
    return;
  }
  const int count = 2 * n - game.side_to_move - 1;
  iterate.root_side = game.side_to_move ^ 1;
  LoadStartPosition(block);
  game.side_to_move = white;
  game_progress.current_move_number = 1;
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
    if (game.side_to_move == white) game_progress.current_move_number++;
  }
  game_progress.engine_moves_since_book = 0;
  AnnounceMovesToNextControl();
}

void AnnounceMovesToNextControl() {
  TimeControl& tc = time_control;
  tc.moves_to_go = tc.primary_moves - game_progress.current_move_number + 1;
  if (tc.secondary_moves > 0)
    while (tc.moves_to_go <= 0) tc.moves_to_go += tc.secondary_moves;
  PrintDirect("NOTICE: %d moves to next time control\n", tc.moves_to_go);
}

void ResetToMoveNumber(SearchBlock* block, int move_number) {
  if (!game_history_stream || SearchIsBusy()) return;
  if (move_number < 0 || move_number > kHighestMoveNumber) {
    PrintDirect("usage:  reset <movenumber>\n");
    return;
  }
  ReplayGameToMoveNumber(block, move_number);
}
