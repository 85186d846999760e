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

// Handlers of the evaluation, search and time commands.
CommandResult RunPersonalityTableCommand(SearchBlock* block);
CommandResult RunSkillTableCommand(SearchBlock* block);
CommandResult RunScaleTableCommand(SearchBlock* block);
CommandResult RunScoreTableCommand(SearchBlock* block);
CommandResult RunHashTableCommand(SearchBlock* block);
CommandResult RunHashpTableCommand(SearchBlock* block);
CommandResult RunAdaptiveTableCommand(SearchBlock* block);
CommandResult RunLevelTableCommand(SearchBlock* block);
CommandResult RunTimeTableCommand(SearchBlock* block);
CommandResult RunOtimeTableCommand(SearchBlock* block);
CommandResult RunTimeleftTableCommand(SearchBlock* block);
CommandResult RunSettcTableCommand(SearchBlock* block);
CommandResult RunClockTableCommand(SearchBlock* block);
CommandResult RunOperatorTableCommand(SearchBlock* block);
CommandResult RunSurplusTableCommand(SearchBlock* block);
CommandResult RunUsageTableCommand(SearchBlock* block);
CommandResult RunTimebookTableCommand(SearchBlock* block);
CommandResult RunStTableCommand(SearchBlock* block);
CommandResult RunSdTableCommand(SearchBlock* block);
CommandResult RunSnTableCommand(SearchBlock* block);
CommandResult RunSearchTableCommand(SearchBlock* block);
CommandResult RunNoiseTableCommand(SearchBlock* block);
CommandResult RunMnTableCommand(SearchBlock* block);
CommandResult RunTtTableCommand(SearchBlock* block);
CommandResult RunTraceTableCommand(SearchBlock* block);
CommandResult RunDebugTableCommand(SearchBlock* block);
CommandResult RunSwindleTableCommand(SearchBlock* block);
CommandResult RunFlagTableCommand(SearchBlock* block);
CommandResult RunLinelengthTableCommand(SearchBlock* block);
CommandResult RunBenchTableCommand(SearchBlock* block);

// Handlers of the tablebase commands and of the directory settings.
CommandResult RunEgtbTableCommand(SearchBlock* block);
CommandResult RunCacheTableCommand(SearchBlock* block);
CommandResult RunPathCommand(SearchBlock* block);
