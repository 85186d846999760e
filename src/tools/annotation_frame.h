// The text around each annotated game: the header before its moves and the end after them,
// in each output form.
#pragma once
#include <cstdio>

#include "board/types.h"
#include "notation/game_tags.h"
#include "tools/annotation_output.h"

struct SearchBlock;

// What the header and the end say about the run.
struct AnnotationNote {
  const char* colour_word;  // "w", "b", "wb" or "bw"; ignored when a player is named
  const char* player;       // the player whose moves are annotated, or "" for a colour word
  int margin;               // centipawns
  int time_limit;           // centiseconds
};

// PGN and HTML: the game's tags and result, [SetUp "1"] and [FEN] when fen is not null, the
// annotator, and the run's notes as comments. LaTeX: the players, place and event, and the start
// of the game's mainline.
void WriteGameHeader(FILE* stream, AnnotationFormat format, const AnnotationNote& note, const GameTags& tags,
                     const char* result, const char* fen);
// The game's result; in LaTeX also the final position of the block with side to move and the
// notes.
void WriteGameEnd(FILE* stream, AnnotationFormat format, const AnnotationNote& note, const char* result,
                  const SearchBlock* block, Color side);
