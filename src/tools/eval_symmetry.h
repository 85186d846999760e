// The evaluation symmetry test: each position of a file scored as read, mirrored left to
// right, with the colours exchanged, and both; positions whose four scores differ are shown.
#pragma once

struct SearchBlock;

// "evtest": the game's position, start and move count are as before afterwards.
void RunEvalSymmetryTest(SearchBlock* block, const char* file_name);
