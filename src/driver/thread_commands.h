// The table's handlers for the commands of the parallel search.
#pragma once
#include "driver/command_table.h"

CommandResult RunMtTableCommand(SearchBlock* block);
CommandResult RunSmpgroupTableCommand(SearchBlock* block);
CommandResult RunSmpminTableCommand(SearchBlock* block);
CommandResult RunSmpniceTableCommand(SearchBlock* block);
CommandResult RunSmprootTableCommand(SearchBlock* block);
