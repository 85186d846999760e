// The command interpreter: word splitting, matching and the dispatch of one line.
#pragma once
#include "driver/input.h"
#include "driver/state.h"

struct SearchBlock;

// Splits text at any delimiter character into words (at most kWordCount words of at most
// kWordRoom - 1 characters; the text is taken up to kSplitRoom - 1 characters). Longer input
// is cut. Returns the number of words.
int SplitLine(const char* text, char (*words)[kWordRoom], const char* delimiters);
// Splits input.command_line again with delimiters, so that a file name keeps its slashes;
// -1 (reported) when a word is longer than a word buffer holds, since a cut file name would
// name another file. Returns the word count.
int SplitForFileName(const char* delimiters = " \t=");
// 1 when typed equals full or is a prefix of it; an empty typed word matches nothing.
int MatchCommandWord(const char* full, const char* typed);
// Runs the line in input.command_line; may call itself through handlers.
CommandResult ExecuteCommand(SearchBlock* block);

// After a tool's search: runs the line that stopped it and needs the engine idle ("quit",
// "new", the end of input), as if it had just been read.
CommandResult RunLineLeftBySearch(SearchBlock* block);

// The words of the last split as the pointer list that command workings take.
char** WordPointers();
