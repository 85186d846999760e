/*
 * Shared settings, counters and per-thread slots through which the search threads hand each other
 * work.
 */
#include "search/parallel/parallel.h"

int32_t thread_limit = 0;
std::atomic<int32_t> smpgroup_limit{4};
std::atomic<int32_t> smpmin_percent{40};
std::atomic<int32_t> smproot_enabled{1};
std::atomic<int32_t> smpnice_enabled{1};

std::atomic<int32_t> running_workers{0};
std::atomic<int32_t> ready_threads{0};
// Read at every node and spun on: each on a cache line of its own.
alignas(64) std::atomic<int32_t> idle_threads{0};
alignas(64) std::atomic<int32_t> workers_quit{0};
// Null marks a thread free for a split; kQuitMarker tells it to end.
alignas(64) std::atomic<SearchBlock*> work_slots[kMaxThreads];
WakeWord slot_wakes[kMaxThreads];

// Plain integers, since the split code changes them with split_lock held.
int32_t split_count = 0, split_stop_count = 0, blocks_high_water = 0;
int32_t block_shortage_count = 0;
int32_t blocks_in_use = 0;

std::atomic<int32_t> numa_checked{0};
int32_t numa_present = 0;
uint32_t numa_highest_node = 0;
uint64_t numa_node_masks[256];
// Advanced before use: with nodes 0 and 1, the first worker launched goes to node 1.
int32_t numa_next_node = 0;
const char* numa_node_root = "/sys/devices/system/node";

std::atomic<int32_t> search_running{0};
