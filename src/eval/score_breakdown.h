// The "score" command.
#pragma once

#include "search/records.h"

// Prints the evaluation of the block's position (the game's side to move) group by group;
// CommandNotNow while the engine searches or ponders, else CommandDone.
int RunScoreCommand(SearchBlock* block, int word_count, char** words);
