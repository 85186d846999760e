// Opening book: the settings other subsystems read.
#pragma once

// Set while the book chooser runs its search restricted to book moves.
extern int book_search_active;
// "mode tournament": read by the book chooser, the main loop and the time allocation.
extern int tournament_mode;
