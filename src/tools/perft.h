// Move-path counter.
#pragma once
#include <cstdint>

#include "board/search_block.h"

extern uint64_t perft_count;
// Deepest count the ply arrays allow.
constexpr int kMaxPerftDepth = 60;

// Adds to perft_count the legal move paths of depth plies from the block's position at ply.
void CountPerftLeaves(SearchBlock* block, int ply, int depth, Color side);
// The legal move paths of depth plies (1..kMaxPerftDepth) from the block's position at ply 0.
uint64_t CountMovePaths(SearchBlock* block, Color side, int depth);
