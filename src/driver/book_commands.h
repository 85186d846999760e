// The book's commands and the game's part in book learning.
#pragma once
#include "driver/state.h"

struct SearchBlock;

CommandResult RunBookTableCommand(SearchBlock* block);    // "book"
CommandResult RunBookwTableCommand(SearchBlock* block);   // "bookw"
CommandResult RunCreateTableCommand(SearchBlock* block);  // "<name> create ..."
CommandResult RunLearnTableCommand(SearchBlock* block);   // "learn"
CommandResult RunModeTableCommand(SearchBlock* block);    // "mode"
CommandResult RunShowTableCommand(SearchBlock* block);    // "show"

// After the engine's move: a book move joins the game's book history, a move out of book
// gives learning a sample; a mate score found learns from the result it foresees.
void LearnAfterEngineMove(int move_value);
// The game ends (a new game, "quit", "end"): learning from how it went, with the value of the
// engine's last move from White's point of view.
void LearnAtGameEnd(int white_value);
// What result learning learns from a won game, from White's point of view.
constexpr int kResultLearnScore = 300;
// A result known (resignation, "result"), from White's point of view: +300, 0 or -300.
void LearnFromResult(int white_value);
