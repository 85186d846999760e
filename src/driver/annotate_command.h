// The table's handlers of "annotate", "annotateh" and "annotatet".
#pragma once
#include "driver/state.h"

struct SearchBlock;

CommandResult RunAnnotateCommand(SearchBlock* block);   // annotated PGN
CommandResult RunAnnotatehCommand(SearchBlock* block);  // HTML
CommandResult RunAnnotatetCommand(SearchBlock* block);  // LaTeX
