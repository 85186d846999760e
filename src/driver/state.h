// The driver's shared records: modes, activity flags and the game in progress.
#pragma once
#include <cstdint>

#include "board/types.h"

enum CommandResult : int {
  CommandMoveNow = -1,
  CommandNotRecognised = 0,
  CommandDone = 1,
  CommandNotNow = 2,
  CommandStopSearch = 3,
};

enum SearchInputState : int { InputNone = 0, InputPredictedMove = 1, InputLineWaiting = 2 };

constexpr int kPendingPongRoom = 1024;

struct DriverFlags {
  int xboard_mode = 0;
  int ics_mode = 0;
  int force_mode = 0;
  int analysis_mode = 0;
  int batch_enabled = 0;
  int searching_own_move = 0;
  int searching_ponder = 0;
  int searching_for_ponder_move = 0;
  int startup_done = 0;
  int new_game_requested = 0;
  int done_feature_sent = 0;
  // The "pong" lines still owed, each ending in its newline; the main loop sends them.
  char pending_pongs[kPendingPongRoom] = "";
  int post_enabled = 0;
  int speech_enabled = 0;
  int ponder_enabled = 1;
  int personality_loading = 0;
  int search_input_state = InputNone;
};

constexpr int kInitialFenRoom = 96;
// The highest move number a command may name: far beyond any game, and small enough that every
// count of half-moves and every game-history offset made from it stays in range.
constexpr int kHighestMoveNumber = 99999;

struct GameState {
  int current_move_number = 1;
  Color side_to_move = white;
  int engine_plays_white = 0;
  char game_result[8] = "*";
  int game_ended = 0;
  int moved_since_new_game = 0;
  int engine_moves_since_book = 0;
  int opponent_offered_draw = 0;
  int engine_offered_draw = 0;
  MoveWord ponder_move = 0;
  int predicted_moves = 0;
  char hint_text[16] = "";
  char book_reply_text[16] = "";
  char initial_fen[kInitialFenRoom] = "";
  Position display_position{};
  MoveWord last_game_move = 0;
  int recent_search_value = 0;
  int engine_move_value = 0;
  int last_mate_value = 0;
  int book_move_chosen = 0;
  int opponent_is_computer = 0;
  // The kinds of draw claim made and still standing (DrawClaimKind bits): none is made twice.
  int draw_claims_made = 0;
};

enum DrawClaimKind : int { ClaimFiftyMoves = 1, ClaimRepetition = 2, ClaimMaterial = 4 };

extern DriverFlags driver;
extern GameState game;

// True while a search for the engine's move or a ponder search runs.
inline bool SearchIsBusy() { return driver.searching_own_move || driver.searching_ponder; }

// Flushes output and the log pair, then ends the process with status.
[[noreturn]] void ExitProgram(int status);
