/*
 * Defines the search's shared state; the countdown starts equal to the default
 * time_check_interval.
 */
#include "search/iterate.h"

IterationState iterate;
SearchModes search_modes;
GameProgress game_progress;
int32_t time_check_countdown = 1000000;
