#include "search/parallel/locks.h"

SpinLockWord output_lock{0};
