// The "log" command: the log and game-history pair switched on and off, its number chosen,
// and the last lines of the log shown.
#pragma once

// Opens the next numbered pair; the moves of the game so far go into the new game history.
void SwitchLogOn();
// Closes the log and removes both files of the current pair. The game history stays open
// (without a name) so that take-backs, "history" and "savegame" still read the game.
void SwitchLogOff();
// The number of the first pair, while none is numbered yet.
void PresetLogNumber(const char* digits);
// The last count lines of the log to standard output, or into a new file of that name.
void ShowLogTail(int count, const char* file_name);
