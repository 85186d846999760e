// Endgame tablebase probe, the stored values and the tablebase line.
#pragma once
#include <cstdint>

#include "search/records.h"

// Most men for which the tables are probed; 0 while no tables are registered.
extern int tb_probe_men;

// 1 with the exact score (from side's point of view) in *score, or 0 when no table answers.
int ProbeTablebaseScore(SearchBlock* block, int ply, Color side, int* score);
// The stored value of one position of a table side: 0 draw, 1..32766 the side to move mates in
// 32767 - v moves, -32766..-1 it is mated in v + 32766 moves, 32767 not available.
int FetchTableValue(int table, int side, uint64_t index);
// The search score of a stored value for the side to move.
int ScoreOfTableValue(int value, Color side);
// The line of best table moves from the block's ply-0 position with side to move; move_number
// is the game's move number. Printed directly; nothing when the position has no table.
void ShowTablebaseLine(SearchBlock* block, Color side, int move_number);
