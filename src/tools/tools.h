// Game-file and analysis tools: the state other subsystems read.
#pragma once
#include <cstdint>

#include "board/types.h"

// Set while an annotation runs its searches.
extern int annotation_running;
// Solution moves of the test position being searched.
constexpr int kMaxSolutionMoves = 64;
extern MoveWord solution_moves[kMaxSolutionMoves];
extern int solution_count;
extern int avoid_mode;
