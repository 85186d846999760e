// The command table: one row per command word, in the order that decides abbreviations.
#pragma once
#include "driver/input.h"
#include "driver/state.h"

struct SearchBlock;

using CommandHandler = CommandResult (*)(SearchBlock* block);

enum CommandMatchRule : int {
  MatchPrefix = 0,      // the typed word equals the command word or is a prefix of it
  MatchFullWord = 1,    // the typed word equals the command word
  MatchSecondWord = 2,  // the second word equals the command word
  MatchBareFen = 3,     // the first word holds more than three '/': a position for "setboard"
};

struct CommandRow {
  const char* word;
  CommandMatchRule rule;
  // nullptr: the command is not part of this build yet and answers so.
  CommandHandler handler;
  const char* excluded_word;  // a typed first word that passes this row by, or nullptr
};

extern const CommandRow command_table[];
extern const int command_table_size;

// The first row that the words select, or nullptr when none does.
const CommandRow* FindCommandRow(int word_count, const char (*words)[kWordRoom]);

// Handlers that live in the driver.
CommandResult RunEndCommand(SearchBlock* block);
CommandResult RunSetboardCommand(SearchBlock* block);
CommandResult RunBareFenLine(SearchBlock* block);
CommandResult RunSaveposCommand(SearchBlock* block);
CommandResult RunFlipCommand(SearchBlock* block);
CommandResult RunFlopCommand(SearchBlock* block);
CommandResult RunPerfCommand(SearchBlock* block);
CommandResult RunPerftTableCommand(SearchBlock* block);
CommandResult RunDisplayTableCommand(SearchBlock* block);
CommandResult RunAnsiTableCommand(SearchBlock* block);
CommandResult RunOutputTableCommand(SearchBlock* block);
