// Helpers of the protocol conduct of a graphical interface.
#pragma once

// The processor count the greetings name: the thread limit, at least 1.
int ProcessorCountForGreeting();
// 1 when text has the shape of a move (SAN, long or coordinate form, castling).
int LooksLikeMove(const char* text);
// Sends the "pong" lines that pings left owing, in the order the pings came.
void SendPendingPongs();
// In xboard mode, has the interface tell its user that the position given was refused.
void TellUserOfIllegalPosition();
