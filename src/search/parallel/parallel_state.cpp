#include "search/parallel/parallel.h"

int thread_limit = 1;
std::atomic<int> idle_threads{0};
int smpmin_percent = 0;
int smproot_enabled = 1;
int smpnice_enabled = 0;
int split_count = 0, split_stop_count = 0, blocks_high_water = 0;
