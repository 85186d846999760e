// Endgame tablebase probe.
#pragma once
#include "search/records.h"

// Most men for which the tables are probed; 0 while no tables are registered.
extern int tb_probe_men;
// Bytes of the tablebase block cache ("cache").
extern int tb_cache_bytes;

// 1 with the exact score (from side's point of view) in *score, or 0 when no table answers.
int ProbeTablebaseScore(SearchBlock* block, int ply, Color side, int* score);
