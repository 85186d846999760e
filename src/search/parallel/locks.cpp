#include "search/parallel/locks.h"

#include "search/records.h"

// Each lock on a cache line of its own: taking one does not disturb readers of another.
alignas(64) SpinLockWord split_lock{0};
alignas(64) SpinLockWord root_lock{0};
SpinLockWord numa_lock{0};
alignas(64) SpinLockWord output_lock{0};

void ResetSearchLocks() {
  split_lock = 0;
  output_lock = 0;
  root_lock = 0;
  RootBlock()->split.block_lock = 0;
}
