// Calls the search makes into the driver while it runs.
#pragma once

// Thread 0's poll for input during a search; hands waiting lines to the driver.
void PollInputDuringSearch(int ply);
