// The search of one move of a node, the one part that the tree node, the split point and the
// root share: its depth (extension or reduction), the frontier cuts, the first search and every
// re-search. The node kinds differ only in the rules they hand it.
#pragma once
#include "board/board.h"
#include "eval/personality.h"
#include "search/hash.h"
#include "search/search.h"

// What a node kind does differently when it searches a move.
struct MoveSearchRules {
  // A later move near the horizon that cannot reach alpha by its material is cut: to the
  // quiescence search at depth 2 and 3, one ply shorter (razored) at depth 4.
  bool frontier_cuts;
  // A razored move that beats alpha is searched again at depth - 1 (the tree node keeps the
  // razored result).
  bool research_razored;
  // A reduced move whose quiescence search beat alpha is searched again at depth - 1 (a split
  // point searches again only a move its first search took to a tree node).
  bool research_reduced_after_quiescence;
  // A reduced first move that beats alpha is searched again at depth - 1 (the root searches its
  // first move once, with the full window).
  bool research_reduced_first_move;
  // A later move that beats alpha inside the window is searched with the full window at the
  // depth of its first search (the root), instead of at depth - 1 or more.
  bool full_research_at_first_depth;
};

constexpr MoveSearchRules kTreeNodeRules = {.frontier_cuts = true,
                                            .research_razored = false,
                                            .research_reduced_after_quiescence = true,
                                            .research_reduced_first_move = true,
                                            .full_research_at_first_depth = false};
constexpr MoveSearchRules kSplitPointRules = {.frontier_cuts = true,
                                              .research_razored = true,
                                              .research_reduced_after_quiescence = false,
                                              .research_reduced_first_move = true,
                                              .full_research_at_first_depth = false};
constexpr MoveSearchRules kRootRules = {.frontier_cuts = false,
                                        .research_razored = false,
                                        .research_reduced_after_quiescence = true,
                                        .research_reduced_first_move = false,
                                        .full_research_at_first_depth = true};

// Beyond it alpha lies among the mate scores, where no material margin means anything.
constexpr int kFrontierAlphaLimit = MateValue - 500;

struct MoveOutcome {
  int value;     // from side's point of view
  bool stopped;  // a stop cut the search short: the value is of no use
};

// The child search at ply + 1: the tree while depth remains, else the quiescence search.
inline int SearchChild(SearchBlock* block, int alpha, int beta, Color side, int depth, int ply) {
  const Color other = side ^ 1;
  return depth > 0 ? -ExploreNode(block, -beta, -alpha, other, depth, ply + 1, true)
                   : -ExploreCapturesAndChecks(block, -beta, -alpha, other, ply + 1);
}

// The move that side has just made at ply, searched with the window (alpha, beta): the first
// move of a node with it whole, a later one first with the null window (alpha, alpha + 1) and
// again with the whole window when it beats alpha inside it.
inline MoveOutcome SearchMadeMove(SearchBlock* block, const MoveSearchRules& rules, int alpha, int beta, Color side,
                                  int depth, int ply, bool first) {
  // A child that is a tree node probes the table first: its bucket is fetched meanwhile.
  if (depth > 1) PrefetchTranspositionBucket(block, side ^ 1);
  const int e = DecideDepthAdjustment(block, side, ply, depth);
  int n = depth + e - 1;

  bool razored = false;
  if (rules.frontier_cuts && !first && e <= 0 && !block->plies.check_at_ply[ply] &&
      !block->plies.check_at_ply[ply + 1] && alpha < kFrontierAlphaLimit && alpha > -kFrontierAlphaLimit) {
    const int material = MaterialOf(block, side);
    if (depth == 2 && material + frontier_margin <= alpha) {
      n = 0;
    } else if (depth == 3 && material + pre_frontier_margin <= alpha) {
      n = 0;
    } else if (depth == 4 && material + razor_margin <= alpha) {
      n -= 1;
      razored = true;
    }
  }

  const int high = first ? beta : alpha + 1;
  int v = SearchChild(block, alpha, high, side, n, ply);
  // A shortened move that beats alpha is searched again at depth - 1 before it counts.
  const bool shortened = e < 0 || (razored && rules.research_razored);
  if (shortened && v > alpha && (n > 0 || rules.research_reduced_after_quiescence) &&
      (!first || rules.research_reduced_first_move))
    v = -ExploreNode(block, -high, -alpha, side ^ 1, depth - 1, ply + 1, true);
  if (Stopped(block)) return {v, true};

  // A reduced or pruned move at depth - 1, an extended one at its extended depth.
  if (!first && alpha < v && v < beta) {
    const int r = rules.full_research_at_first_depth || n > depth - 1 ? n : depth - 1;
    v = SearchChild(block, alpha, beta, side, r, ply);
    if (Stopped(block)) return {v, true};
  }
  return {v, false};
}
