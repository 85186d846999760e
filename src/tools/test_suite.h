// Test suites: each position searched once and judged against its solution moves (or moves to
// avoid), then a summary. Two formats: the program's own test file (title, solution and end
// lines among ordinary commands) and EPD lines with a "bm" or "am" operation.
#pragma once

struct SearchBlock;

// Runs a test file of either format on the root block: an own-format file when its first
// line holds "title", else EPD. exitcnt_limit is 99 again afterwards, however the run ends.
void RunTestSuite(SearchBlock* block, const char* file_name);
void RunEpdTestSuite(SearchBlock* block, const char* file_name);

// Sets the position and the solution list of one EPD test line (banner and solution line
// printed); false when the line is no test record (reported, except a blank line).
bool PrepareEpdTestPosition(SearchBlock* block, const char* line);

// The command word for the message when a line of a test file may not run there (it would run
// a shell, write or remove files, change the folders files are read from or the book in use, or
// run a suite), else nullptr.
const char* WordRefusedInTestFile(const char* line);
