/*
 * Defines the one shared set of directories, starting from the struct's defaults.
 */
#include "driver/paths.h"

PathSettings paths;
