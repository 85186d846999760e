// The search the tools run on a position: as for the engine's own move, with empty tables and
// no line carried over from an earlier search.
#pragma once

struct SearchBlock;

// Searches the root block's position for the side to move; the result is left in the root
// block and the search's records.
void SearchPositionForTool(SearchBlock* block);
// True when the last tool search was stopped by a line that needs the engine idle ("quit",
// "new", the end of input); the tool ends and its command runs the line.
bool ToolSearchInterrupted();
