/*
 * Holds the state the tools share, zero until one sets it.
 */
#include "tools/tools.h"

int annotation_running = 0;
MoveWord solution_moves[kMaxSolutionMoves];
int solution_count = 0;
int avoid_mode = 0;
