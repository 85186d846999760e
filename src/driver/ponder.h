// Thinking on the opponent's time, and the one reader of input while any search runs.
#pragma once
#include <cstdint>

#include "board/types.h"

enum PonderResult : int { PonderSkipped = 0, PonderHit = 1, PonderFinished = 2, PonderInterrupted = 3 };

// Value of the last ponder search, for a finished one later confirmed by the opponent's move.
extern int ponder_search_value;
// Clock when the line now handled arrived; a ponder hit moves it to the moment of the hit.
extern uint32_t line_received_at;

// side is the opponent, whose move is due. Ponders on the expected move unless pondering is
// off, force mode is on, the game has ended or input is already waiting.
PonderResult ThinkOnOpponentTime(Color side);
// Thread 0's handling of the lines waiting while a search runs; ply is the polling node's.
void HandleInputDuringSearch(int ply);
// The search's input handler (installed at start-up): the waiting lines, when there are any.
void HandleWaitingInput(int ply);
