// Book learning: how the game went once the engine left its book, written into the learned
// values of the main-book moves it chose, and the "learn" command.
#pragma once
#include <cstdint>

// Bit 0 book learning, bit 1 result learning; a kind clears its bit once it has run, and a
// new game restores the value start-up ended with.
constexpr int kBookLearning = 1, kResultLearning = 2;
constexpr int kLearnSwitchesAtStart = 7;
extern int learn_switches;

// The engine's book moves of the game in progress.
struct BookHistoryEntry {
  int64_t cluster_offset;  // main-book cluster of the position, 0 when it had none
  uint64_t entry_key;
  int choices;  // book moves that position offered
};
constexpr int kBookHistoryLimit = 63;
struct BookHistory {
  BookHistoryEntry entries[kBookHistoryLimit + 1];
  int count = 0;
};
extern BookHistory book_history;
// Appends the move the chooser left (last_book_cluster, last_book_key, last_book_choices)
// while there is room.
void RecordBookMove();

// The engine's search value and depth after each of its first moves out of book.
constexpr int kLearnSampleCount = 10;
struct LearnSample {
  int value;
  int depth;
};
extern LearnSample learn_samples[kLearnSampleCount];

extern int engine_rating, opponent_rating;

enum LearnMode : int { LearnSampleMove = 0, LearnGameOver = 1, LearnResult = 2 };

// What learning needs to know of the game.
struct LearnGame {
  int engine_moves_since_book;
  bool engine_plays_white;
};

// Samples a search value after a move out of book (mode LearnSampleMove) or learns from the
// game (LearnGameOver, LearnResult); value_is_final: value is already the learned value, in
// hundredths of a pawn from White's view.
void LearnBook(const LearnGame& game, int value, int depth, bool value_is_final, int mode);
// The learned value in hundredths of a pawn, from the view of the side whose score it is.
int ComputeLearnValue(int score, int depth, int rating_difference, bool score_negative);
// "learn clear": every learned value of the main book set to 0. Here and in LearnBook a
// cluster whose entries are not those of its slot, in order, is damaged: it is reported and
// left as it is.
void ClearLearnedValues();
// "learn" with the command's words (words[0] is the command word).
void RunLearnCommand(int word_count, const char* const* words);
