// "reset": the game taken back (or forward, within the moves recorded) to a move number by
// replaying the game history from the start position.
#pragma once
#include "driver/state.h"

struct SearchBlock;

// Reads the word in game-history slot into word (room bytes); 0 when nothing is readable.
int ReadGameHistorySlot(int slot, char* word, int room);

CommandResult RunResetCommand(SearchBlock* block);
// Runs "reset <move_number>" through the interpreter, as take-backs do.
void ResetToMoveNumber(SearchBlock* block, int move_number);
