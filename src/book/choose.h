// Book move choice: the book moves of the root position from the start book and the main
// book, screened, weighed, and played, drawn or searched; the book commands' settings.
#pragma once
#include <cstdint>

#include "board/search_block.h"

// What the chooser needs to know of the game.
struct BookConsult {
  int engine_moves_since_book;
  bool searching_for_ponder_move;
};

// What the chooser leaves for learning: the main-book cluster of the root position (0 when it
// has none), the key of the move it chose, and how many book moves the position offered.
extern int64_t last_book_cluster;
extern uint64_t last_book_key;
extern int last_book_choices;

// The clock whose seconds decide how many draws the random choice passes over before its own,
// so that games from one start differ; GetCentiseconds unless a test fixes it.
extern uint32_t (*book_choice_clock)();

// Working records of one consult: at most this many book moves of a position.
constexpr int kBookCandidateLimit = 200;

// 1 when the book supplies the move for side: it stands in variations[1] of block (the
// expected reply behind it when pathl is 2). block is the root block.
int ChooseBookMove(SearchBlock* block, Color side, bool root_list_ready, const BookConsult& consult);
// The main book's most played reply of side, with the chosen move made at ply 1; 0 for none.
MoveWord FindBookReply(SearchBlock* block, Color side);

// The marks of an annotation text ("??", "?", "=", "!!", "!"), as status flags.
uint32_t ParseAnnotationFlags(const char* text);

// The commands' words (words[0] is the command word).
// "book" with any word but "create": off, on, mask, random, trigger, width.
void RunBookOptionCommand(int word_count, const char* const* words, const char* book_dir);
void RunBookWeightCommand(int word_count, const char* const* words);  // "bookw"
void RunBookModeCommand(int word_count, const char* const* words);    // "mode"
void RunShowCommand(int word_count, const char* const* words);        // "show"
