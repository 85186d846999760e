// "load": a position out of a file of titled positions.
#pragma once

struct SearchBlock;

// Finds the first "title" line that holds title and runs the next "setboard" line after it.
void LoadTitledPosition(SearchBlock* block, const char* file_name, const char* title);
