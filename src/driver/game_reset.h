// "reset": the game taken back (or forward, within the moves recorded) to a move number by
// replaying the game history from the start position.
#pragma once
#include "driver/state.h"

struct SearchBlock;

// Reads the word in game-history slot into word (room bytes); 0 when nothing is readable.
int ReadGameHistorySlot(int slot, char* word, int room);
// Writes text (at most nine characters) into game-history slot when the file is open.
void WriteGameHistoryText(int slot, const char* text);
// The number of half-moves the game has had: its history slots in use.
int GameHalfMoveCount();
// moves_to_go counted from the current move number, and the notice that shows it.
void AnnounceMovesToNextControl();

CommandResult RunResetCommand(SearchBlock* block);
// Runs "reset <move_number>" through the interpreter, as take-backs do.
void ResetToMoveNumber(SearchBlock* block, int move_number);
