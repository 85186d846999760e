#include "driver/ponder.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/protocol.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/movetext.h"
#include "search/report.h"
#include "platform/descriptors.h"
#include "platform/platform.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/search.h"
#include "search/search_hooks.h"
#include "search/time.h"

int ponder_search_value = 0;
uint32_t line_received_at = 0;

namespace {

// Set while the move number is one ahead for a ponder search on Black's move.
int ponder_number_raised = 0;
// Set when the predicted move arrived: the line that carried it has been taken, so the move
// must be played even when a later line stops the search.
int prediction_came_true = 0;

const char* SideName(Color side) { return side == white ? "White" : "Black"; }

void EmptyPriorLine() {
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
}

void ReportIllegalPonderMove(int source, MoveWord move) {
  EmitText(MessageAlways, "ERROR.  ponder_move is illegal (%d).\n", source);
  EmitText(MessageAlways, "ERROR.  PV pathl=%d\n", prior_pv.pathl);
  EmitText(MessageAlways, "ERROR.  move=%d  %x\n", static_cast<int>(move), static_cast<unsigned>(move));
}

// Legal for side in the game position (the root block's ply 0).
bool LegalInGame(SearchBlock* root, Color side, MoveWord move) { return move && VerifyPvMove(root, 0, side, move); }

// The short search for a move to ponder on; 1 when it found one.
bool PuzzleOverPonderMove(SearchBlock* root, Color side) {
  ComputeMoveBudget(kSearchForPonderMove, false);
  if (move_budget.target_time < 20) return false;
  search_modes.searching_for_ponder_move = 1;
  root->plies.ply_state[1] = root->plies.ply_state[0];
  EmitText(MessageGeneral, "              puzzling over a move to ponder.\n");
  EmptyPriorLine();
  std::memset(root->lines.killer_moves, 0, sizeof root->lines.killer_moves);
  BoundInputPollInterval();
  RunIterations(side, kSearchForPonderMove, false);
  std::memset(root->lines.killer_moves, 0, sizeof root->lines.killer_moves);
  search_modes.searching_for_ponder_move = 0;
  const PrincipalVariation& line = root->lines.variations[0];
  if (line.pathl == 0 || line.line_moves[1] == 0) return false;
  game.ponder_move = line.line_moves[1];
  const int length = line.pathl;
  for (int i = 1; i <= length - 1; ++i) prior_pv.line_moves[i] = line.line_moves[i + 1];
  prior_pv.pathl = static_cast<uint8_t>(length - 1);
  prior_pv.path_iteration = 0;
  if (!LegalInGame(root, side, game.ponder_move)) {
    game.ponder_move = 0;
    EmitText(MessageAlways, "ERROR.  ponder_move is illegal (3).\n");
    EmitText(MessageAlways, "ERROR.  PV pathl=%d\n", prior_pv.pathl);
    return false;
  }
  return true;
}

// The opponent's legal replies, so that a move typed during pondering is read without
// generating moves on the block the search uses.
void PrepareReplies(SearchBlock* root, Color side) {
  prepared_move_count = static_cast<int>(CollectLegalMoves(root, 0, side, prepared_moves) - prepared_moves);
}

bool SameMove(MoveWord a, MoveWord b) { return (a & 0x1FFFFF) == (b & 0x1FFFFF); }

void StopForWaitingLine() {
  StopSearchForInput();
  driver.search_input_state = InputLineWaiting;
}

// A line that is no command, read during pondering as the opponent's move. Returns 1 when
// handling of further lines stops.
int HandlePossibleOpponentMove(SearchBlock* root) {
  SplitLine(input.command_line, input.words, " \t;");
  char word[kWordRoom];
  std::snprintf(word, sizeof word, "%s", input.words[0]);
  MoveWord move = ParseMoveText(root, word, 0, game.side_to_move, 1, 1);
  if (move && SameMove(move, game.ponder_move)) {
    game_progress.predicted_moves++;
    prediction_came_true = 1;
    driver.search_input_state = InputPredictedMove;
    search_modes.searching_ponder = 0;
    search_modes.searching_own_move = 1;
    line_received_at = thinking_started_at = GetCentiseconds();
    EmitText(MessageGeneral, "predicted move made.\n");
    return 0;
  }
  if (move) {
    StopForWaitingLine();
    return 1;
  }
  if (std::strcmp(input.words[0], "SP") == 0) {
    StopSearchForInput();
    return 1;
  }
  if (search_modes.xboard_mode && !LooksLikeMove(input.words[0]))
    EmitText(MessageAlways, "Error (unknown command): %s\n", input.words[0]);
  else
    EmitText(MessageAlways, "Illegal move: %s\n", input.words[0]);
  return 0;
}

void WriteStatusLine(SearchBlock* root) {
  const uint32_t elapsed = GetCentiseconds() - move_budget.search_started_at;
  move_budget.search_checked_at = GetCentiseconds();
  if (search_modes.xboard_mode) {
    int left = 0;
    for (int i = 0; i < root_candidate_count; ++i)
      if (!(root_candidates[i].candidate_flags & RootTaken)) left++;
    PrintDirect("stat01: %u ", static_cast<unsigned>(elapsed));
    PrintDirect("%" PRIu64 " ", root->stats.node_count);
    PrintDirect("%d ", iterate.iteration);
    PrintDirect("%d %d\n", left, root_candidate_count);
    return;
  }
  PrintDirect("time:%s ", FormatTimeColumn(elapsed));
  PrintDirect("nodes:%" PRIu64 "\n", root->stats.node_count);
}

// Handles the line in command_line; returns 1 when no further line is to be handled now.
int HandleOneLine(SearchBlock* root, int ply) {
  int count = SplitLine(input.command_line, input.words, " \t;");
  if (count == 0) {
    EmitText(MessageGeneral, "ok.\n");
    return 1;
  }
  if (std::strcmp(input.words[0], ".") != 0) {
    if (game.side_to_move == black)
      EmitText(MessageGeneral, "Black(%d): %s\n", game_progress.current_move_number - 1, input.command_line);
    else
      EmitText(MessageGeneral, "White(%d): %s\n", game_progress.current_move_number, input.command_line);
  }
  if (std::strcmp(input.words[0], ".") == 0) {
    WriteStatusLine(root);
    if (search_modes.xboard_mode) return 1;
    ShowSearchProgress(root, 1, 0, ply);
    return 0;
  }
  if (std::strcmp(input.words[0], "mn") == 0) {
    if (count == 2 &&
        ReadIntegerArgument(input.words[1], 1, kHighestMoveNumber, "usage:  mn <number>\n", &game_progress.current_move_number))
      EmitText(MessageGeneral, "move number set to %d\n", game_progress.current_move_number);
    return 0;
  }
  if (std::strcmp(input.words[0], "?") == 0) {
    if (search_modes.searching_own_move) {
      time_stop_count = 1;
      StopSearchForInput();
    }
    return 0;
  }

  const int lowered = ponder_number_raised;
  if (lowered) game_progress.current_move_number--;
  const CommandResult result = ExecuteCommand(root);
  if (lowered) game_progress.current_move_number++;

  if (result == CommandNotNow && search_modes.searching_own_move) {
    EmitText(MessageGeneral, "command not legal now.\n");
    return 0;
  }
  if (result == CommandNotNow || result == CommandStopSearch) {
    StopForWaitingLine();
    return 1;
  }
  if (result == CommandDone) return 0;
  if (search_modes.analysis_mode) {
    StopForWaitingLine();
    return 1;
  }
  if (result == CommandMoveNow) return 0;
  if (search_modes.searching_own_move) {
    // The opponent's move cannot come while the engine thinks on its own move.
    if (!search_modes.xboard_mode)
      EmitText(MessageAlways, "unrecognized/illegal command: %s\n", input.words[0]);
    else if (LooksLikeMove(input.words[0]))
      EmitText(MessageAlways, "Illegal move: %s\n", input.words[0]);
    else
      EmitText(MessageAlways, "Error (unknown command): %s\n", input.words[0]);
    return 0;
  }
  return HandlePossibleOpponentMove(root);
}

}  // namespace

PonderResult ThinkOnOpponentTime(Color side) {
  SearchBlock* root = RootBlock();
  if (!search_modes.ponder_enabled || driver.force_mode || game.game_ended || InputWaiting()) return PonderSkipped;
  // A ponder search ends only through input: where input is never polled it would not end.
  if (!InputCanBePolled()) return PonderSkipped;
  const int kept_number = game_progress.current_move_number;
  std::snprintf(game_progress.hint_text, sizeof game_progress.hint_text, "none");
  root->plies.ply_state[1] = root->plies.ply_state[0];

  if (game.ponder_move && !LegalInGame(root, side, game.ponder_move)) {
    ReportIllegalPonderMove(1, game.ponder_move);
    game.ponder_move = 0;
  }
  if (!game.ponder_move) {
    int alpha = -999999;
    ProbeTranspositionTable(root, 0, 0, side, alpha, 999999);
    MoveWord table = root->plies.table_move[0];
    if (table) {
      if (LegalInGame(root, side, table)) {
        game.ponder_move = table;
      } else {
        ReportIllegalPonderMove(2, table);
      }
    }
  }
  if (!game.ponder_move && !PuzzleOverPonderMove(root, side)) return PonderSkipped;

  const char* text = FormatMoveText(root, game.ponder_move, 0, side);
  EmitText(MessageGeneral, "%s(%d): %s [pondering]\n", SideName(side), game_progress.current_move_number, text);
  std::snprintf(game_progress.hint_text, sizeof game_progress.hint_text, "%s", text);
  // An interface gets a hint only when it asks; its thinking lines show the expected move.
  if (search_modes.post_enabled && !search_modes.xboard_mode) PrintDirect("Hint: %s\n", game_progress.hint_text);

  PrepareReplies(root, side);
  const MoveWord expected = game.ponder_move;
  ApplyMove(root, 0, expected, side);
  const MoveWord kept_last_move = game_progress.last_game_move;
  game_progress.last_game_move = expected;
  if (kibitz_level) std::snprintf(last_pv_text, sizeof last_pv_text, "n/a");

  search_modes.searching_own_move = 0;
  search_modes.searching_ponder = 1;
  driver.search_input_state = InputNone;
  prediction_came_true = 0;
  if (side == black) {
    game_progress.current_move_number++;
    ponder_number_raised = 1;
  }
  BoundInputPollInterval();
  ponder_search_value = RunIterations(side ^ 1, kSearchForMove, false);

  ponder_number_raised = 0;
  game_progress.current_move_number = kept_number;
  game_progress.last_game_move = kept_last_move;
  search_modes.searching_ponder = 0;
  search_modes.searching_own_move = 0;
  RetractMove(root, 0, expected, side);
  if (prediction_came_true) return PonderHit;
  if (driver.search_input_state == InputLineWaiting) return PonderInterrupted;
  return PonderFinished;
}

void HandleWaitingInput(int ply) {
  if (InputWaiting()) HandleInputDuringSearch(ply);
}

void HandleInputDuringSearch(int ply) {
  SearchBlock* root = RootBlock();
  if (search_modes.searching_for_ponder_move) {
    if (InputWaiting()) StopSearchForInput();
  } else if (driver.search_input_state != InputLineWaiting) {
    // A line that waits for the search to end is not overwritten by the next one (nor by the
    // end of input) while the threads are still leaving the tree.
    for (;;) {
      if (TakeInputLine(0, input.command_line) != 1) {
        // The end of standard input ends the program: the search stops and hands on "end".
        if (input.end_of_input && input.command_source == kStandardInputDescriptor) {
          std::snprintf(input.command_line, sizeof input.command_line, "end");
          StopForWaitingLine();
        }
        break;
      }
      if (HandleOneLine(root, ply)) break;
    }
  }
  if (console_log_stream) std::fflush(console_log_stream);
}
