// Draw offers, resignation and the game-end commands; the pass that changes the side to move.
#pragma once
#include "driver/state.h"

struct SearchBlock;

struct ResignDrawSettings {
  int resign_threshold = 9;  // pawns; 0 never resigns
  int resign_repeat = 5;
  int draw_offer_repeat = 5;
  int draw_offers_enabled = 1;
  int draw_acceptance_enabled = 1;
  int resign_streak = 0;
  int draw_streak = 0;
};

extern ResignDrawSettings resign_draw;
// Written with the engine's moves and its draw and resignation messages at the console; 0 none.
extern char alarm_char;

// After the engine's search and before its move is printed: resign or offer a draw when the
// run of scores calls for it. value is the search's score from the engine's point of view;
// side_to_move is the engine's colour.
void WeighDrawOfferAndResignation(SearchBlock* block, int value);
// The side to move passes ("pass" written into the game history), or a pass just made is
// taken back.
void RecordPassMove();
