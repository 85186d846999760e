// The protocol words of a graphical interface (also usable at the console): modes, features,
// pings, sides, take-backs, hints and thinking output.
#pragma once
#include "driver/state.h"

struct SearchBlock;

// The processor count the greetings name: the thread limit, at least 1.
int ProcessorCountForGreeting();
// 1 when text has the shape of a move (SAN, long or coordinate form, castling).
int LooksLikeMove(const char* text);
// Sends the "pong" lines that pings left owing, in the order the pings came.
void SendPendingPongs();
// In xboard mode, has the interface tell its user that the position given was refused.
void TellUserOfIllegalPosition();

CommandResult RunStatusDotCommand(SearchBlock* block);
CommandResult RunAcceptedCommand(SearchBlock* block);
CommandResult RunRejectedCommand(SearchBlock* block);
CommandResult RunXboardOnlyCommand(SearchBlock* block);  // "beep", "bogus", "random"
CommandResult RunBookReplyCommand(SearchBlock* block);   // "bk"
CommandResult RunWhiteCommand(SearchBlock* block);
CommandResult RunBlackCommand(SearchBlock* block);
CommandResult RunEasyCommand(SearchBlock* block);
CommandResult RunHardCommand(SearchBlock* block);
CommandResult RunForceCommand(SearchBlock* block);
CommandResult RunGoCommand(SearchBlock* block);  // "go" and "move"
CommandResult RunHintCommand(SearchBlock* block);
CommandResult RunNewCommand(SearchBlock* block);
CommandResult RunPingCommand(SearchBlock* block);
CommandResult RunPlayotherCommand(SearchBlock* block);
CommandResult RunPonderCommand(SearchBlock* block);
CommandResult RunPostCommand(SearchBlock* block);
CommandResult RunNopostCommand(SearchBlock* block);
CommandResult RunProtoverCommand(SearchBlock* block);
CommandResult RunUndoCommand(SearchBlock* block);
CommandResult RunRemoveCommand(SearchBlock* block);
CommandResult RunVariantCommand(SearchBlock* block);
CommandResult RunWildCommand(SearchBlock* block);
CommandResult RunXboardCommand(SearchBlock* block);  // "xboard" and "winboard"
CommandResult RunQuestionCommand(SearchBlock* block);  // "?"
