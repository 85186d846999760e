// Parallel search settings and counters read by the rest of the search.
#pragma once
#include <atomic>

extern int thread_limit;       // "mt": threads the search may use, the main thread included
extern std::atomic<int> idle_threads;
extern int smpmin_percent;
extern int smproot_enabled;
extern int smpnice_enabled;
extern int split_count, split_stop_count, blocks_high_water;
