// Spin locks shared by the search threads.
#pragma once
#include "platform/platform.h"

// Guards every line that search threads write straight to standard output (the progress
// line of the time check among them). Nothing else is taken while it is held.
extern SpinLockWord output_lock;
