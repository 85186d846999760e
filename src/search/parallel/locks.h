// Spin locks shared by the search threads. Order: split_lock before any block_lock, a parent's
// block_lock before its workers', block_lock before root_lock, and output_lock last.
#pragma once
#include "platform/platform.h"

// Guards work_slots, the thread counters, splits and merges.
extern SpinLockWord split_lock;
// Guards the root candidate list, iteration_value and the adoption of a new best root move
// while threads share the root.
extern SpinLockWord root_lock;
// Guards the one-time NUMA detection.
extern SpinLockWord numa_lock;
// Guards every line that search threads write straight to standard output (the progress
// line of the time check among them). Nothing else is taken while it is held.
extern SpinLockWord output_lock;

// All of the search's locks free, the root block's included; start-up runs it once.
void ResetSearchLocks();
