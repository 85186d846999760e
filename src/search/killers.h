// Killer moves and the repetition keys of the root block.
#pragma once

// Zeroes every killer move and every repetition key of the root block (the counts stay).
void ClearKillersAndRepetitions();
