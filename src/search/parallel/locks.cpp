#include "search/parallel/locks.h"

#include "search/records.h"

SpinLockWord split_lock{0};
SpinLockWord root_lock{0};
SpinLockWord numa_lock{0};
SpinLockWord output_lock{0};

void ResetSearchLocks() {
  split_lock = 0;
  output_lock = 0;
  root_lock = 0;
  RootBlock()->block_lock = 0;
}
