/*
 * Defines the one shared set of tag values, starting from GameTags's defaults.
 */
#include "driver/game_tags.h"

GameTags game_tags;
