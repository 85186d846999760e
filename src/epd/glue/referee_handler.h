// The engine's side of the referee link: each referee command kept in step in the engine's
// game, the kit position and the refereed game record.
#pragma once
#include <cstdint>

#include "epd/record.h"

// Handles one record from the referee (see EPDRunRefereeLink); *flag 0 fails the link.
EPDRecord* EPDCommHandler(const EPDRecord* received, int16_t* flag);
// Closes and removes the game history of the refereed game, and drops its game record.
void EndRefereeGame();
// "c<pid>.pgn" and "h<pid>.pml": the results file and the game history of refereed games.
const char* RefereeResultsName();
const char* RefereeHistoryName();
