// The hooks through which the command interpreter reaches the EPD toolkit.
#pragma once

// Prints the toolkit's banner line, sets up the toolkit and creates its current game.
void SetUpEPDGlue();
// 1 when the line's first whitespace-separated token is exactly one of the glue words.
int MatchGlueCommand(const char* line);
// Runs the glue command that the line names; 1 on success, 0 after a fault message.
int DispatchGlueCommand(const char* line);
