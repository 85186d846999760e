// Opening book: the settings of the book move choice, also read by the search and the driver.
#pragma once
#include <cstdint>

// Set while the book chooser runs its search restricted to book moves.
extern int book_search_active;
// "mode tournament": read by the book chooser, the main loop and the time allocation.
extern int tournament_mode;

// Weights of the book move choice ("bookw"): played count, static evaluation, learned value.
extern float frequency_weight;
extern float evaluation_weight;
extern float learning_weight;

// How many of the best selected moves are considered ("book width"); a new game restores it.
extern int width_limit;
// Played count below which a tournament-mode position is decided by a search ("book trigger").
extern int search_trigger;
// Non-zero: draw a move at random by weight; 0: play the top "!" move or search ("book random").
extern int random_choice;
// Status flags that make a move selectable, and those that mark it not playable ("book mask").
extern uint32_t accept_mask;
extern uint32_t reject_mask;
// "show book": print the candidate tables.
extern int show_candidates;
