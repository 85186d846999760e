// The annotate commands: the games of a PGN file replayed, the chosen moves searched, and a
// copy of the games written (PGN with comments, HTML or LaTeX) with the lines the engine finds
// better than the moves played.
#pragma once
#include "tools/annotation_output.h"

struct SearchBlock;

// words[1..5] (at least six words in all): the PGN file, a colour ("w", "b", "wb", "bw") or
// a player's name (three characters or more), the moves ("10" or "10-30"), the margin in
// pawns, the seconds per search; words[6], optional, how many best lines to search (negative:
// that many, without the margin cut). The words are read before any file is, so they may be
// the interpreter's. A line that needs the engine idle ends the run early and is left waiting.
void RunAnnotation(SearchBlock* block, AnnotationFormat format, int word_count, const char* const* words);
