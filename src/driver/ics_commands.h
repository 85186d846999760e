// The commands of play on a chess server: ICS mode, what the engine tells the server of its
// thinking, the opponent's facts and the lists of opponents.
#pragma once
#include "driver/state.h"

struct SearchBlock;

CommandResult RunIcsCommand(SearchBlock* block);
CommandResult RunKibitzCommand(SearchBlock* block);
CommandResult RunWhisperCommand(SearchBlock* block);
CommandResult RunChannelCommand(SearchBlock* block);
CommandResult RunComputerCommand(SearchBlock* block);
CommandResult RunRatingCommand(SearchBlock* block);
CommandResult RunNameCommand(SearchBlock* block);
CommandResult RunListCommand(SearchBlock* block);
// "title", "echo" and "eot": server lines an interface may pass on; nothing to do.
CommandResult RunServerNoteCommand(SearchBlock* block);
