// Opening book: the settings other subsystems read.
#pragma once

// Set while the book chooser runs its search restricted to book moves.
extern int book_search_active;
// "mode tournament": read by the book chooser, the main loop and the time allocation.
extern int tournament_mode;

// Weights of the book move choice ("bookw"): played count, static evaluation, learned value.
extern float frequency_weight;
extern float evaluation_weight;
extern float learning_weight;

// Closes the main book and the start book when they are open and marks them closed (the
// test suites run without them). No book file is opened yet, so there is nothing to close.
void CloseMainAndStartBook();
