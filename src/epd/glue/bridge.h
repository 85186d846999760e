// The engine bridge: the one place where positions, moves, scores, searches and the game
// history cross between the engine and the EPD toolkit. Main thread, no search running.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/types.h"
#include "epd/kit_state.h"

struct SearchBlock;

// Pieces and colours on the two sides of the bridge.
int16_t MapEnginePieceToKit(int16_t code);
int16_t MapKitPieceToEngine(int16_t code);
int16_t MapSideToKitColor(int16_t side);
int16_t MapKitColorToSide(int16_t colour);

// The kit position becomes the block's position with side to move.
void CopyBlockToKit(const SearchBlock* block, Color side);
// The kit position becomes the engine's game position; the move list is left stale.
void CopyEnginePositionToKit();
// The engine's game starts afresh from the kit position, as a set-up position does: move 1, a
// pass first when Black moves, the position saved as the game's start, and nothing of the
// game before it remembered (repetitions, killers, ponder move, kept line, mate score).
void CopyKitPositionToEngine();
// The engine's search of its root position for side, as for its own move; the value from
// side's view. The kit keeps its four fields, with half-move clock 0 and move number 1, and
// a fresh move list; prior_pv holds the line found.
int SearchKitPosition(Color side);
// An engine score as an EPD "ce": mate scores rounded so that a mate in n is 32768 - 2n and
// being mated in n is -(32767 - 2n).
int16_t MapScoreToCe(int32_t score);
// The kit move of an engine move word in the kit position before it; its flags stay 0.
void MapEngineMoveToKit(MoveWord move, EPDMove* kit_move);
// The PGN text of the engine's game as its game history records it, or null when the game
// cannot be replayed. The caller frees it.
char* RebuildGameFromHistory();

// ---- the engine's game, as the handlers and the referee link see it ----
Color EngineSideToMove();
// The engine's legal move that text names at its root, or 0 (reported as the engine reports
// an illegal move).
MoveWord EngineMoveOfText(const char* text);
// The kit move of the current list that is the engine move, or null; found by the engine's
// text of the move and checked square by square.
const EPDMove* KitMoveOfEngineMove(MoveWord move);
bool EngineMoveIsKitMove(MoveWord move, const EPDMove* kit_move);
// Plays a legal move in the engine's game: slot_text into its game-history slot (when a
// history is open), the move at the root, the side to move and the move number on.
void PlayEngineGameMove(MoveWord move, const char* slot_text);
// The engine's move for its side to move, searched as for its own move (no kept line, no
// ponder move); 0 when the search gave none.
MoveWord FindEngineMove();
// A refereed game starts: the standard start position, an empty hash table, White to move
// at move 1, pondering off for good.
void StartEngineRefereeGame();
// Puts stream in place of the engine's game-history stream; returns the one it held.
FILE* ExchangeGameHistoryStream(FILE* stream);
// While off, a search never looks at standard input; returns the previous setting.
bool SetSearchInputPolling(bool on);

// ---- analysis of EPD records ----
// After CopyKitPositionToEngine: the search starts at ply 1 from iteration 1, pondering off
// for good.
void PrepareEngineAnalysis();
int EngineSearchDepth();
uint64_t EngineSearchNodes();
int EngineLineLength();
MoveWord EngineLineMove(int ply);
// True when a line that needs the engine idle stopped the last search; the interpreter runs
// that line once the glue command is over.
bool EngineLineIsWaiting();
// The engine's console log, or null.
FILE* EngineConsoleLog();

// ---- help pages ----
// Waits for one line when a person types the commands at a terminal; otherwise returns at once.
void WaitForConsoleReturn();
