// The tree search: full-width nodes, move selection, quiescence, and the root.
#pragma once
#include <cstdint>

#include "search/records.h"

// ---- full-width nodes ----
int ExploreNode(SearchBlock* block, int alpha, int beta, Color side, int depth, int ply, bool do_null);
int SelectMove(SearchBlock* block, int ply, Color side);
int SelectEvasion(SearchBlock* block, int ply, Color side);
void RecordKiller(SearchBlock* block, int ply, MoveWord move);
int DecideDepthAdjustment(SearchBlock* block, Color side, int ply, int depth);
bool TestRuleDraw(SearchBlock* block, Color side);
void DetectTrojanPattern(SearchBlock* block);
extern int32_t last_trojan_threat;
// Number of draws by rule: 50 moves or a repetition since the last irreversible move.
bool IsDrawByRule(const SearchBlock* block, int ply, Color side);

// ---- quiescence ----
int ExploreCapturesAndChecks(SearchBlock* block, int alpha, int beta, Color side, int ply);
int ExploreCaptures(SearchBlock* block, int alpha, int beta, Color side, int ply);
int ExploreQuiescentEvasions(SearchBlock* block, int alpha, int beta, Color side, int ply);
// The capture search's moves: every capture at ply into the ply's list, sorted by the man
// taken, then the mover (equal ones in generation order); the count, or -1 when a king can
// be taken. It searches them in that order, passing over those that lose material.
int CollectCapturesByValue(SearchBlock* block, int ply, Color side);
bool CaptureLosesMaterial(const SearchBlock* block, MoveWord move, Color side);

// ---- root ----
int RunIterations(Color side, int kind, bool root_list_ready);
void PrepareRootCandidates(Color side);
int ExploreRoot(SearchBlock* block, int alpha, int beta, Color side, int depth);
int SelectRootMove(SearchBlock* block, SearchBlock* text_block, Color side);
void AdoptRootBest(SearchBlock* block, int value, int beta);

// Helpers shared by the node kinds.
// True when the block's search is to end at once: the whole search was stopped, or a fail high
// at a split point above the block stopped its group.
inline bool Stopped(const SearchBlock* block) {
  return stop_search.load(std::memory_order_relaxed) || block->split.stop_requested.load(std::memory_order_relaxed);
}

// The line of the parent ends with the move that led here.
inline void SaveEmptyLine(SearchBlock* block, int ply, int origin, int iteration) {
  PrincipalVariation& line = block->lines.variations[ply - 1];
  line.line_moves[ply - 1] = block->plies.current_move[ply - 1];
  line.pathl = static_cast<uint8_t>(ply - 1);
  line.path_origin = static_cast<uint8_t>(origin);
  line.path_iteration = static_cast<uint8_t>(iteration);
}

// The best line found from ply on becomes the parent's, behind the move that led here.
inline void BackUpLine(SearchBlock* block, int ply) {
  PrincipalVariation& parent = block->lines.variations[ply - 1];
  const PrincipalVariation& child = block->lines.variations[ply];
  for (int i = ply; i <= child.pathl; i++) parent.line_moves[i] = child.line_moves[i];
  parent.pathl = child.pathl;
  parent.path_origin = child.path_origin;
  parent.path_iteration = child.path_iteration;
  parent.line_moves[ply - 1] = block->plies.current_move[ply - 1];
}

// Material from side's point of view.
inline int MaterialOf(const SearchBlock* block, Color side) {
  return side == white ? block->position.material_evaluation : -block->position.material_evaluation;
}
