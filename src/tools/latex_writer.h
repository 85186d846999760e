// The LaTeX document of the annotation, for the "chess12" package: its preamble and end, and
// a diagram of a position.
#pragma once
#include <cstdio>

#include "board/types.h"

struct SearchBlock;

// The document head; output_name is not used.
void WriteLatexPreamble(const char* output_name, FILE* stream);
// The block's position as a board of eight rank lines, then the side to move.
void WriteLatexDiagram(const SearchBlock* block, Color side, FILE* stream);
void WriteLatexEnd(FILE* stream);
