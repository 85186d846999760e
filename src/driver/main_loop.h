// The loop that plays the game: read a line, run it or play it as the opponent's move,
// then make the engine's move.
#pragma once
#include "board/types.h"

struct SearchBlock;

[[noreturn]] void RunMainLoop(SearchBlock* root);

// The audit after a game move: a position whose incremental fields went wrong cannot be played
// on, and the program ends with status 1 after the audit's report.
void AuditOrExit(SearchBlock* root, const char* label, MoveWord move);

// Game-history slot of the half-move that side makes at move number: 10 bytes each,
// White's before Black's.
long GameHistoryOffset(int move_number, Color side);
// The draw claims after a move of mover, whose rules state is at ply of the root block:
// 50-move rule, else threefold repetition, then insufficient material. suffix follows the
// claim's words (" after my move" for the engine's own move).
void MakeDrawClaims(SearchBlock* root, int ply, Color mover, const char* suffix);
// While on, the claims are held back; EmitDeferredClaims then prints them (the engine's own
// claims follow its move line).
void DeferDrawClaims(int on);
void EmitDeferredClaims();
// 1 when the position after a move of colour mover is a draw by insufficient material.
int InsufficientMaterialClaim(const SearchBlock* root, Color mover);
