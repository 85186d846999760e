// Move-path counter.
#pragma once
#include <cstdint>

#include "search/records.h"

extern uint64_t perft_count;
// Deepest count the ply arrays allow.
constexpr int kMaxPerftDepth = 60;

// Adds to perft_count the legal move paths of depth plies from the block's position at ply.
void CountPerftLeaves(SearchBlock* block, int ply, int depth, Color side);
