#include "driver/main_loop.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "book/book.h"
#include "notation/variation.h"
#include "search/iterate.h"
#include "search/search.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/startup.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "search/records.h"

namespace {

constexpr int kMatedValue = -(MateValue - 1);  // -32767: the side to move is mated
constexpr int kMatesValue = MateValue - 2;     // 32766: the move played mates

int move_value = 0;
uint32_t loop_started_at = 0;
uint32_t line_received_at = 0;

const char* SideName(Color side) { return side == white ? "White" : "Black"; }

// A line under the prompt of side, written straight into the log.
void WriteLineIntoLog(Color side, const char* line) {
  if (!console_log_stream) return;
  std::fprintf(console_log_stream, "%s(%d): %s\n", SideName(side), game.current_move_number, line);
  std::fflush(console_log_stream);
}

void WriteGameHistorySlot(SearchBlock* root, MoveWord move, Color side) {
  if (!game_history_stream) return;
  const char* text = FormatMoveText(root, move, 0, side);
  std::fseek(game_history_stream, GameHistoryOffset(game.current_move_number, side), SEEK_SET);
  std::fprintf(game_history_stream, "%9s\n", text);
  std::fflush(game_history_stream);
}

void EmitClaim(const char* claim) { EmitText(MessageGeneral, "%s%s%s\n", HighlightOn(), claim, HighlightOff()); }

void EmitXboardResult(const char* result) {
  if (driver.xboard_mode) EmitText(MessageAlways, "%s\n", result);
}

int CountRepetitions(const SearchBlock* root, Color side) {
  int count = 0;
  for (int i = 0; i < root->repetition_count[side]; ++i)
    count += root->repetition_keys[side][i] == root->position.hash_key;
  return count;
}

}  // namespace

void MakeDrawClaims(SearchBlock* root, int ply, Color mover, const char* suffix) {
  char claim[96];
  if (root->ply_state[ply].rule50_count > 99) {
    std::snprintf(claim, sizeof claim, "I claim a draw by the 50 move rule%s.", suffix);
    EmitClaim(claim);
    EmitXboardResult("1/2-1/2 {Drawn by 50-move rule}");
    move_value = side_draw_value[mover];
  } else if (CountRepetitions(root, mover ^ 1) == 2) {
    std::snprintf(claim, sizeof claim, "I claim a draw by 3-fold repetition%s.", suffix);
    EmitClaim(claim);
    EmitXboardResult("1/2-1/2 {Drawn by 3-fold repetition}");
    move_value = side_draw_value[mover];
  }
  if (InsufficientMaterialClaim(root, mover)) {
    std::snprintf(claim, sizeof claim, "I claim a draw due to insufficient material%s.", suffix);
    EmitClaim(claim);
    EmitXboardResult("1/2-1/2 {Insufficient material}");
  }
}

namespace {

// Reads lines until one is a move of the side to move (returned) or a command asks the
// engine to move now (0).
MoveWord ReadOpponentMoveOrCommand(SearchBlock* root) {
  for (;;) {
    if (driver.ping_pending) {
      EmitText(MessageAlways, "pong %d\n", driver.ping_pending);
      driver.ping_pending = 0;
    }
    game.display_position = root->position;
    if (!driver.xboard_mode && !driver.ics_mode)
      PrintDirect("%s(%d): ", SideName(game.side_to_move), game.current_move_number);
    input.command_line[0] = 0;
    int source = input.command_source;
    bool ended = TakeInputLine(1, input.command_line) != 1;
    // The end of an "input" file hands reading back to standard input.
    if (ended && source != kStandardInputDescriptor) continue;
    WriteLineIntoLog(game.side_to_move, input.command_line);
    if (ended && input.command_source == kStandardInputDescriptor) {
      std::snprintf(input.command_line, sizeof input.command_line, "end");
      ExecuteCommand(root);
    }
    line_received_at = GetCentiseconds();
    CommandResult result = ExecuteCommand(root);
    if (result == CommandNotRecognised) {
      SplitLine(input.command_line, input.words, " \t;");
      MoveWord move = ParseMoveText(root, input.words[0], 0, game.side_to_move, 0, 0);
      if (!move) continue;
      prior_pv.line_moves[1] = 0;
      return move;
    }
    driver.search_input_state = InputNone;
    if (result == CommandMoveNow) {
      root->ply_state[1] = root->ply_state[0];
      AuditPosition(root, "Main(1)", 0);
      return 0;
    }
  }
}

void PlayOpponentMove(SearchBlock* root, MoveWord move) {
  Color side = game.side_to_move;
  WriteGameHistorySlot(root, move, side);
  ApplyGameMove(root, move, side);
  game.moved_since_new_game = 1;
  game.last_game_move = move;
  MakeDrawClaims(root, 0, side, "");
  game.side_to_move = side ^ 1;
  if (game.side_to_move == white) game.current_move_number++;
  uint32_t opponent_time_used = line_received_at - loop_started_at;
  if (!driver.force_mode) EmitText(MessageTime, "              time used: %s\n", FormatTimeColumn(opponent_time_used));
  AuditPosition(root, "Main(1)", move);
}

void AnnounceNoMove(Color side) {
  game.game_ended = 1;
  if (move_value == kMatedValue) {
    EmitText(MessageAlways, side == white ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
    std::snprintf(game.game_result, sizeof game.game_result, "%s", side == white ? "0-1" : "1-0");
  } else if (driver.xboard_mode) {
    EmitText(MessageAlways, "1/2-1/2 {stalemate}\n");
  } else {
    EmitText(MessageGeneral, "%sstalemate\n", HighlightOn());
    HighlightOff();
  }
}

void AnnounceMate() {
  if (move_value >= MateThreshold + 1 && move_value <= MateValue - 3)
    EmitText(MessageGeneral, "\nmate in %d moves.\n\n", (MateValue - move_value) / 2);
  else if (move_value >= -(MateValue - 2) && move_value <= -(MateThreshold + 1))
    EmitText(MessageGeneral, "\nmated in %d moves.\n\n", (MateValue + move_value) / 2);
}

void PrintEngineMove(Color side, const char* text) {
  if (driver.xboard_mode) {
    WriteLineIntoLog(side, text);
    PrintDirect("move %s\n", text);
  } else if (driver.ics_mode) {
    EmitText(MessageGeneral, "*%s\n", text);
  } else {
    EmitText(MessageGeneral, "\n");
    PrintDirect("%s", HighlightOn());
    EmitText(MessageGeneral, "%s(%d): %s ", SideName(side), game.current_move_number, text);
    PrintDirect("%s", HighlightOff());
    EmitText(MessageGeneral, "\n");
  }
}

// Keeps the second move of the line as the move to ponder on when it is legal after the
// engine's move, and drops the two moves just played from the kept line.
void TakePonderMoveFromLine(SearchBlock* root, Color side) {
  MoveWord expected = prior_pv.pathl > 1 ? prior_pv.line_moves[2] : 0;
  bool found = false;
  if (expected) {
    Color reply_side = side ^ 1;
    root->ply_state[65] = root->ply_state[0];
    MoveWord* list = root->move_pool;
    MoveWord* end = CollectCaptures(root, 65, reply_side, list);
    end = CollectQuietMoves(root, 65, reply_side, end);
    for (MoveWord* move = list; move < end; ++move) {
      ApplyMove(root, 65, *move, reply_side);
      if (!IsInCheck(root, reply_side) && *move == expected) found = true;
      RetractMove(root, 65, *move, reply_side);
    }
  }
  if (!found) {
    prior_pv.pathl = 0;
    prior_pv.path_iteration = 0;
    game.ponder_move = 0;
    return;
  }
  game.ponder_move = expected;
  int length = prior_pv.pathl;
  for (int i = 1; i <= length - 2; ++i) prior_pv.line_moves[i] = prior_pv.line_moves[i + 2];
  int shortened = length > 2 ? length - 2 : 0;
  int iteration = static_cast<uint8_t>(prior_pv.path_iteration - 2);
  prior_pv.pathl = static_cast<uint8_t>(shortened);
  prior_pv.path_iteration = static_cast<uint8_t>(shortened == 0 ? 0 : (iteration < shortened ? iteration : shortened));
}

void PlayEngineMove(SearchBlock* root) {
  Color side = game.side_to_move;
  game.engine_plays_white = side;
  game.ponder_move = 0;
  driver.searching_own_move = 1;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  game.display_position = root->position;
  std::snprintf(last_pv_text, sizeof last_pv_text, "n/a");
  root->ply_state[1] = root->ply_state[0];
  move_value = RunIterations(side, 1, 0);

  prior_pv = root->variations[0];
  game.recent_search_value = move_value;
  if (std::abs(move_value) > MateThreshold) game.last_mate_value = move_value;
  driver.searching_own_move = 0;

  MoveWord move = 0;
  if (prior_pv.pathl == 0) {
    AnnounceNoMove(side);
  } else {
    AnnounceMate();
    move = prior_pv.line_moves[1];

    root->ply_state[65] = root->ply_state[0];
    ApplyMove(root, 65, move, side);
    MakeDrawClaims(root, 66, side, " after my move");
    RetractMove(root, 65, move, side);

    char text[16];
    std::snprintf(text, sizeof text, "%s", FormatMoveText(root, move, 0, side));
    PrintEngineMove(side, text);
    if (move_value == kMatesValue) {
      EmitText(MessageAlways, side == white ? "1-0 {White mates}\n" : "0-1 {Black mates}\n");
      std::snprintf(game.game_result, sizeof game.game_result, "%s", side == white ? "1-0" : "0-1");
    }
    EmitText(MessageTime, "              time used: %s\n", FormatTimeColumn(thinking_ended_at - thinking_started_at));

    WriteGameHistorySlot(root, move, side);
    game.engine_move_value = move_value;
    ApplyGameMove(root, move, side);
    game.moved_since_new_game = 1;
    TakePonderMoveFromLine(root, side);
  }

  game.side_to_move = side ^ 1;
  if (DetectMateOrStalemate(game.side_to_move) == 1) EmitText(MessageAlways, "1/2-1/2 {stalemate}\n");
  if (game.book_move_chosen) {
    game.engine_moves_since_book = 0;
    game.predicted_moves++;
    if (game.ponder_move)
      std::snprintf(game.book_reply_text, sizeof game.book_reply_text, "%s",
                    FormatMoveText(root, game.ponder_move, 0, game.side_to_move));
  } else {
    game.engine_moves_since_book++;
  }
  if (game.side_to_move == white) game.current_move_number++;
  AuditPosition(root, "Main(2)", move);
  if (tournament_mode) {
    std::snprintf(input.command_line, sizeof input.command_line, "clock");
    ExecuteCommand(root);
    EmitText(MessageGeneral, "if clocks are wrong, use 'clock' command to adjust them\n");
  }
}

}  // namespace

long GameHistoryOffset(int move_number, Color side) {
  return 10L * (2L * (move_number - 1) + (side == white ? 0 : 1));
}

int InsufficientMaterialClaim(const SearchBlock* root, Color mover) {
  const Position& p = root->position;
  if (p.material_counts[white][pawn] || p.material_counts[black][pawn]) return 0;
  if (game.engine_move_value != side_draw_value[mover]) return 0;
  int w = p.material_counts[white][0];
  int b = p.material_counts[black][0];
  if (w < 5 && b < 5) return 1;
  if (w == 5 || w > 6 || b == 5 || b > 6) return 0;
  return (w == 6 && p.material_counts[white][bishop] == 0 && p.material_evaluation > 0) ||
         (b == 6 && p.material_counts[black][bishop] == 0 && p.material_evaluation < 0);
}

void RunMainLoop(SearchBlock* root) {
  for (;;) {
    if (driver.new_game_requested) ResetForNewGame(0);
    loop_started_at = GetCentiseconds();
    driver.search_input_state = InputNone;
    game.display_position = root->position;
    if (driver.xboard_mode && !driver.done_feature_sent) {
      driver.done_feature_sent = 1;
      EmitText(MessageGeneral, "feature done=1\n");
    }
    MoveWord opponent_move = ReadOpponentMoveOrCommand(root);
    if (opponent_move) PlayOpponentMove(root, opponent_move);
    if (driver.force_mode) continue;
    PlayEngineMove(root);
  }
}
