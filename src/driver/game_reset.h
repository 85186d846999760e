// "reset": the game taken back (or forward, within the moves recorded) to a move number by
// replaying the game history from the start position.
#pragma once
struct SearchBlock;

// Reads the word in game-history slot into word (room bytes); 0 when nothing is readable.
int ReadGameHistorySlot(int slot, char* word, int room);
// Writes text (at most nine characters) into game-history slot when the file is open.
void WriteGameHistoryText(int slot, const char* text);
// The number of half-moves the game has had: its history slots in use.
int GameHalfMoveCount();
// moves_to_go counted from the current move number, and the notice that shows it.
void AnnounceMovesToNextControl();

// The game from its start position to move_number (0..kHighestMoveNumber) of the side to
// move, by playing the moves of the game history again; 0 only sets move 1.
void ReplayGameToMoveNumber(SearchBlock* block, int move_number);
// "reset <move_number>" as the take-backs use it: nothing without a game history or while a
// search runs.
void ResetToMoveNumber(SearchBlock* block, int move_number);
