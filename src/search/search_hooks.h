// The one way the search reaches outside while it runs: thread 0's look at the input. The
// driver installs the handler at start-up; without one the search reads no input.
#pragma once

// Takes the ply of the polling node; answers what can be answered during a search, may stop
// the search (stop_search) and keeps a line that must wait for the search's end.
using SearchInputHandler = void (*)(int ply);
void InstallSearchInputHandler(SearchInputHandler handler);

// Thread 0's poll for input during a search; hands waiting lines to the handler. It also
// keeps the next poll within a few tens of milliseconds, whatever the node countdown of the
// time check would allow.
void PollInputDuringSearch(int ply);
// Caps the countdown a search starts with in the same way, so that its first poll comes soon.
void BoundInputPollInterval();
