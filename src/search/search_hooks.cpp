#include "search/search_hooks.h"

// Input that arrives during a search waits for the main loop until the in-search handler exists.
void PollInputDuringSearch(int) {}
