// The driver's records: its modes and activity flags, the game in progress with its tags, and
// the directories of the run.
#pragma once
#include <cstdint>

#include "board/types.h"
#include "notation/game_tags.h"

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
  int force_mode = 0;
  int batch_enabled = 0;
  int startup_done = 0;
  int new_game_requested = 0;
  int done_feature_sent = 0;
  // The "pong" lines still owed, each ending in its newline; the main loop sends them.
  char pending_pongs[kPendingPongRoom] = "";
  int speech_enabled = 0;
  int personality_loading = 0;
  int search_input_state = InputNone;
};

constexpr int kInitialFenRoom = 96;
// The highest move number a command may name: far beyond any game, and small enough that every
// count of half-moves and every game-history offset made from it stays in range.
constexpr int kHighestMoveNumber = 99999;

struct GameState {
  Color side_to_move = white;
  int engine_plays_white = 0;
  char game_result[8] = "*";
  int game_ended = 0;
  int moved_since_new_game = 0;
  int opponent_offered_draw = 0;
  int engine_offered_draw = 0;
  MoveWord ponder_move = 0;
  char book_reply_text[16] = "";
  char initial_fen[kInitialFenRoom] = "";
  Position display_position{};
  int engine_move_value = 0;
  // The kinds of draw claim made and still standing (DrawClaimKind bits): none is made twice.
  int draw_claims_made = 0;
};

enum DrawClaimKind : int { ClaimFiftyMoves = 1, ClaimRepetition = 2, ClaimMaterial = 4 };

// The directories of the run, from the environment and the path commands; the log directory
// is kept with the log pair (log_dir).
constexpr int kPathRoom = 128;

struct PathSettings {
  char book_dir[kPathRoom] = ".";
  char tb_dir[kPathRoom] = "./TB";
  char rc_dir[kPathRoom] = ".";
};

// Defined with the start-up that fills them (startup.cpp).
extern DriverFlags driver;
extern GameState game;
extern PathSettings paths;
