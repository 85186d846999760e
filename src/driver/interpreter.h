// The command interpreter: word splitting, matching and the dispatch of one line.
#pragma once
#include <cstddef>

#include "driver/input.h"
#include "driver/state.h"

struct SearchBlock;

// Splits text at any delimiter character into words (at most kWordCount words of at most
// kWordRoom - 1 characters; the text is taken up to kSplitRoom - 1 characters). Longer input
// is cut. Returns the number of words.
int SplitLine(const char* text, char (*words)[kWordRoom], const char* delimiters);
// 1 when typed equals full or is a prefix of it; an empty typed word matches nothing.
int MatchCommandWord(const char* full, const char* typed);
// Runs the line in input.command_line; may call itself through handlers.
CommandResult ExecuteCommand(SearchBlock* block);

// The words of the last split (input.words) as the list a handler takes.
const char* const* WordPointers();

// After a tool's search: runs the line that stopped it and needs the engine idle ("quit",
// "new", the end of input), as if it had just been read.
CommandResult RunLineLeftBySearch(SearchBlock* block);

// The text after the command word of input.command_line, as typed, without the blanks around
// it, cut to room - 1 characters.
void ArgumentTextOfLine(const char* command_word, char* text, size_t room);
