// Stands in for the search until it exists: the engine plays the first legal root move.
#pragma once
#include "search/records.h"

// Leaves the chosen line in the root block's variation of ply 0 (empty when side has no
// legal move) and returns its value for side: -32767 when mated, else 0.
int ChooseEngineMovePlaceholder(SearchBlock* root, Color side);
