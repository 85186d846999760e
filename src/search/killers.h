// Killer moves, the repetition keys of the root block, and what a new position forgets of the
// searches before it.
#pragma once

// Zeroes every killer move and every repetition key of the root block (the counts stay).
void ClearKillersAndRepetitions();
// A new position: the killers and repetition keys of the root block, the kept line, the root's
// line and the mate value found before.
void ForgetEarlierSearches();
