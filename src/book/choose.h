// Book move choice.
#pragma once
#include "board/search_block.h"

// Nonzero when the book supplied the move for side (left in variations[1] of block).
int ChooseBookMove(SearchBlock* block, Color side, int root_list_ready);
