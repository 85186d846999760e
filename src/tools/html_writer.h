// The HTML document of the annotation: its head and end, and a board of image cells.
#pragma once
#include <cstdio>

#include "board/types.h"

struct SearchBlock;

// The HTML 4.0 Transitional head; title is the output file's name.
void WriteHtmlHead(const char* title, FILE* stream);
// The block's position as a table of images (bitmaps/<square colour><man>.gif, the man as ALT
// text), then the side to move.
void WriteHtmlBoard(const SearchBlock* block, Color side, FILE* stream);
void WriteHtmlEnd(FILE* stream);
