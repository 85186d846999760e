// Analysis mode (search without end while moves and commands change the position) and the
// board-edit mode of the interface protocol.
#pragma once
#include "driver/state.h"

struct SearchBlock;

// Returns when "exit" arrives or input ends.
void RunAnalysisMode();
// Returns when "." or "end" finishes the edit, or input ends (the edit is then finished as
// if "." had come).
void RunBoardEditMode();
