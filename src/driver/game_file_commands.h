// The table's handlers of the game-record, file and tool commands.
#pragma once
#include "driver/state.h"

struct SearchBlock;

// All handlers share one signature so that the command table can hold them alike, though some
// ignore the block. Load, read, test and evtest return CommandNotNow while a search is busy.
CommandResult RunAlarmCommand(SearchBlock* block);
CommandResult RunBatchCommand(SearchBlock* block);
CommandResult RunEvtestCommand(SearchBlock* block);
CommandResult RunHelpCommand(SearchBlock* block);
CommandResult RunHistoryCommand(SearchBlock* block);
CommandResult RunInfoCommand(SearchBlock* block);
CommandResult RunLoadCommand(SearchBlock* block);
CommandResult RunLogCommand(SearchBlock* block);
CommandResult RunPgnCommand(SearchBlock* block);
// The first input word tells them apart.
CommandResult RunReadCommand(SearchBlock* block);  // "read" and "reada"
CommandResult RunSavegameCommand(SearchBlock* block);
CommandResult RunSpeechCommand(SearchBlock* block);
CommandResult RunTagsCommand(SearchBlock* block);
CommandResult RunTestCommand(SearchBlock* block);
