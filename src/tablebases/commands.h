// The workings of the "egtb" and "cache" commands (words[0] is the command word).
#pragma once
#include "search/records.h"

// Enables the tables from tbpath on its first successful call; afterwards the word alone shows
// the tablebase line of the root position (side to move, game move number) and a number sets
// the probe limit.
void RunEgtbCommand(SearchBlock* root, Color side, int move_number, const char* tbpath, int word_count,
                    const char* const* words);
// Sizes the cache area ("cache 2M", "cache 512K", "cache 1048576").
void RunCacheCommand(int word_count, const char* const* words);
