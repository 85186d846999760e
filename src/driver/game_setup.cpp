/*
 * Turns FEN text or the standard array into the game's position, and writes the position back out
 * as text. A new set-up is parsed, placed on the board, then adopted as the start of a game and
 * saved in initial_fen, from which LoadStartPosition can later restore it. Loading and setting up
 * call each other: the saved text goes through the same parser, and a refused text goes back to
 * loading.
 */
#include "driver/game_setup.h"

#include <cstdio>
#include <cstring>

#include "driver/draws.h"
#include "driver/state.h"
#include "notation/display.h"
#include "notation/emit.h"
#include "platform/files.h"
#include "search/iterate.h"
#include "search/killers.h"
#include "search/records.h"

namespace {

constexpr int kMaxSavedWords = 16;

void ForgetCarriedLine() {
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
}

}  // namespace

void LoadStartPosition(SearchBlock* block) {
  if (game.initial_fen[0] == '\0') {
    SetUpStandardArray(block);
    game.side_to_move = white;
    return;
  }
  // strtok_r writes into the text it splits, so a copy is split and initial_fen stays whole; the
  // word pointers are good only while this copy lives.
  char text[kInitialFenRoom];
  std::snprintf(text, sizeof(text), "%s", game.initial_fen);
  const char* words[kMaxSavedWords];
  int count = 0;
  char* rest = nullptr;
  for (char* word = strtok_r(text, " ;", &rest); word && count < kMaxSavedWords; word = strtok_r(nullptr, " ;", &rest))
    words[count++] = word;
  SetUpGameFromFen(block, count, words, true);
}

bool SetUpGameFromFen(SearchBlock* block, int field_count, const char* const* fields, bool from_saved) {
  const FenReading reading = ParseFen(field_count, fields);
  if (reading.field_messages[0]) PrintDirect("%s", reading.field_messages);
  if (reading.position_messages[0]) EmitText(MessageAlways, "%s", reading.position_messages);
  if (!reading.sound) {
    if (from_saved) {
      // The saved text itself is bad: drop it so the fallback uses the standard array.
      EmitText(MessageAlways, "bad string = \"%s\"\n", game.initial_fen);
      game.initial_fen[0] = '\0';
    } else {
      EmitText(MessageAlways, "bad string = \"%s\"\n", field_count > 0 && fields[0] ? fields[0] : "");
    }
    // Refused text from a command falls back on the saved position, and a refused saved position
    // on the standard array, so the calls back and forth end.
    LoadStartPosition(block);
    EmitText(MessageAlways, "Illegal position, using normal initial chess position\n");
    return false;
  }
  SetUpPosition(block, reading);
  game.side_to_move = reading.side_to_move;
  if (console_log_stream) DrawBoard(console_log_stream, block->position);
  if (!from_saved) {
    ForgetEarlierSearches();
    game_progress.engine_moves_since_book = 0;
  }
  return true;
}

bool SetBoardFromWords(SearchBlock* block, int count, const char* const* words) {
  const bool accepted = SetUpGameFromFen(block, count, words, false);
  game.game_ended = 0;
  // Runs whether or not the text was accepted, since on refusal the start position has taken its
  // place.
  AdoptSetUpPosition(block);
  return accepted;
}

void AdoptSetUpPosition(SearchBlock* block) {
  game_progress.current_move_number = 1;
  game.draw_claims_made = 0;
  if (game.side_to_move == black) {
    // The pass is recorded as White's at move 1, which gives Black the turn back; the move number
    // must be set by then.
    game.side_to_move = white;
    RecordPassMove();
  }
  game.ponder_move = 0;
  ForgetCarriedLine();
  // Saved last, when the side to move is settled, because that side goes into the text.
  SavePosition(block, "*");
}

void SavePosition(SearchBlock* block, const char* argument) {
  // While a search runs the block's board is its working board, some moves into the tree; the
  // game position is the one on display (ply 0's rules state is the game's throughout).
  const Position& position = SearchIsBusy() ? game.display_position : block->position;
  const PlyState& state = block->plies.ply_state[0];
  if (argument && std::strcmp(argument, "*") == 0) {
    game.initial_fen[0] = '\0';
    FormatPositionText(position, state, game.side_to_move, game.initial_fen, kInitialFenRoom);
    return;
  }
  const bool to_file = argument && argument[0];
  FILE* stream = stdout;
  if (to_file) {
    stream = OpenFileWithoutWaiting(argument, "w");
    if (!stream) {
      PrintDirect("unable to open %s for write.\n", argument);
      return;
    }
  }
  char text[kInitialFenRoom];
  FormatPositionText(position, state, game.side_to_move, text, sizeof(text));
  std::fprintf(stream, "setboard %s\n", text);
  // Only a file gets the closing "exit" line; standard output stays open and is flushed instead.
  if (to_file) {
    std::fprintf(stream, "exit\n");
    std::fclose(stream);
  } else {
    std::fflush(stream);
  }
  PrintDirect("FEN save complete.\n");
}
