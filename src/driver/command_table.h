// The command table: one row per command word, in the order that decides abbreviations.
#pragma once
#include "driver/commands/handlers.h"
#include "driver/input.h"

enum CommandMatchRule : int {
  MatchPrefix = 0,      // the typed word equals the command word or is a prefix of it
  MatchFullWord = 1,    // the typed word equals the command word
  MatchSecondWord = 2,  // the second word equals the command word
  MatchBareFen = 3,     // the first word holds more than three '/': a position for "setboard"
};

// How the words a handler gets are cut from the line.
enum CommandSplit : int {
  SplitAtSlashes = 0,    // blanks, tabs, ';', '=' and '/' (except inside a whole FEN placement)
  SplitKeepSlashes = 1,  // blanks, tabs, ';' and '=': positions, results, file names
  SplitFileName = 2,     // blanks, tabs and '=': a file name may hold ';' too
  SplitKeepEqualsAndSlashes = 3,  // blanks, tabs and ';': the annotation's options hold '='
};

struct CommandRow {
  const char* word;
  CommandMatchRule rule;
  // nullptr: the command is not part of this build yet and answers so.
  CommandHandler handler;
  const char* excluded_word = nullptr;  // a typed first word that passes this row by
  CommandSplit split = SplitAtSlashes;
  // A word longer than a word holds is refused, not cut: a cut file name would name another file.
  bool whole_words = false;
};

extern const CommandRow command_table[];
extern const int command_table_size;

// The first row that the words select, or nullptr when none does. With the line the words
// were cut from, a second-word row looks at the line as its own split cuts it, and a line whose
// first word holds a '/' (a file name: no command word holds one) goes to the second-word row
// that its second word names, whatever the part before the '/'.
const CommandRow* FindCommandRow(int word_count, const char (*words)[kWordRoom], const char* line = nullptr);
// The delimiters of a split.
const char* SplitDelimiters(CommandSplit split);
