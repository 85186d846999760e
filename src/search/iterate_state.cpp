#include "search/iterate.h"

IterationState iterate;
int32_t time_check_countdown = 1000000;
