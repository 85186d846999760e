// Calls the search makes into the driver while it runs.
#pragma once

// Thread 0's poll for input during a search; hands waiting lines to the driver. It also keeps
// the next poll within a few tens of milliseconds, whatever the node countdown of the time
// check would allow.
void PollInputDuringSearch(int ply);
// Caps the countdown a search starts with in the same way, so that its first poll comes soon.
void BoundInputPollInterval();
