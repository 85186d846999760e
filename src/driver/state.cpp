/*
 * Defines the driver flags and the game state with their declared defaults.
 */
#include "driver/state.h"

DriverFlags driver;
GameState game;
