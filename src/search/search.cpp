/*
 * Searches one tree node and returns its value from the view of the side to move. ExploreNode
 * tries the cheap answers first, namely draw rules, hash table and tablebases, then a null move,
 * and after that loops over the moves, making each, passing it to SearchMadeMove and taking it
 * back. Working state sits in the SearchBlock, indexed by ply, so the board and its key must be
 * restored before returning. After a stop it returns 0, which callers must discard by testing
 * Stopped. DecideDepthAdjustment sets the check flag that the next ply reads.
 */
#include "board/board.h"
#include "eval/personality.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/move_search.h"
#include "search/parallel/parallel.h"
#include "search/search.h"
#include "search/search_hooks.h"
#include "search/time.h"
#include "tablebases/probe.h"

bool IsDrawByRule(const SearchBlock* block, int ply, Color side) {
  const int rule50 = block->plies.ply_state[ply].rule50_count;
  if (rule50 > 99) return true;
  // Only the positions since the last irreversible move can repeat; the newest first.
  const uint64_t key = block->position.hash_key;
  const uint64_t* keys = block->repetition.repetition_keys[side];
  const int count = block->repetition.repetition_count[side];
  // Each side has its own key list, which covers every second ply, so a count of 7 needs just the
  // newest (7 + 1) / 2 = 4 entries.
  int look = (rule50 + 1) / 2;
  if (look > count) look = count;
  for (int i = count - 1; i >= count - look; i--)
    if (keys[i] == key) return true;
  return false;
}

// A pawn advance whose path holds no enemy pawn.
static inline bool IsPassedPawnPush(const SearchBlock* block, MoveWord move, Color side) {
  return MovePiece(move) == pawn &&
         !(passed_pawn_masks[side][MoveTo(move)] & block->position.bitboards[side ^ 1][pawn]);
}

// Check extension, or a late-move reduction of a quiet move picked in the last phase; sets
// whether the side to move after the move made at ply is in check.
int DecideDepthAdjustment(SearchBlock* block, Color side, int ply, int depth) {
  if (IsInCheck(block, side ^ 1)) {
    block->plies.check_at_ply[ply + 1] = 1;
    block->stats.check_extension_count++;
    return check_extension_plies;
  }
  block->plies.check_at_ply[ply + 1] = 0;
  if (block->plies.move_phase[ply] != PickRemaining) return 0;
  block->stats.reductions_tried++;
  const MoveWord move = block->plies.current_move[ply];
  if (depth - lmr_plies - 1 < lmr_min_remaining || block->plies.check_at_ply[ply] || IsCaptureOrPromotion(move) ||
      IsPassedPawnPush(block, move, side))
    return 0;
  block->stats.reductions_made++;
  return -lmr_plies;
}

int ExploreNode(SearchBlock* block, int alpha, int beta, Color side, int depth, int ply, bool do_null) {
  Position& p = block->position;
  const Color other = side ^ 1;
  block->stats.node_count++;

  if (block->split.owner_thread == 0 && --time_check_countdown <= 0) {
    time_check_countdown = iterate.time_check_interval;
    if (RunThreadZeroChecks(block, ply, false)) return 0;
  }
  // The ply arrays end at index 64 and the code below writes ply + 1, so 63 is the last ply that
  // can be expanded.
  if (ply >= 64) return beta;

  if (IsDrawByRule(block, ply, side)) {
    const int v = side_draw_value[side];
    if (v < beta) SaveEmptyLine(block, ply, 0, iterate.iteration);
    return v;
  }

  // Comes after the draw test because a stored score knows nothing of the moves that led here,
  // which decide repetition and the fifty-move count.
  switch (ProbeTranspositionTable(block, ply, depth, side, alpha, beta)) {
    case ProbeLowerCutoff:
      return beta;
    case ProbeUpperCutoff:
      return alpha;
    case ProbeExactValue:
      if (alpha < beta) SaveEmptyLine(block, ply, 1, iterate.iteration);
      return alpha;
    case ProbeTablebaseValue:
      if (alpha < beta) SaveEmptyLine(block, ply, 2, iterate.iteration);
      return alpha;
    case ProbeNullFutile:
      do_null = false;
      break;
    default:
      break;
  }

  if (ply <= iterate.iteration && p.TotalAllPieces <= iterate.tb_search_men &&
      block->plies.ply_state[ply].castle_status[0] + block->plies.ply_state[ply].castle_status[1] == 0 &&
      (ply < 3 || IsCaptureOrPromotion(block->plies.current_move[ply - 1]))) {
    block->stats.tb_probe_count++;
    int s;
    if (ProbeTablebaseScore(block, ply, side, &s)) {
      block->stats.tb_hit_count++;
      // Mate scores are shifted to count from the root: at ply 5, 32760 becomes 32756 and -32760
      // becomes -32755. A drawn score is raised by 1 for the side ahead in material and lowered by
      // 1 for the side behind, so that drawn endings still differ.
      if (s > MateThreshold) s -= ply - 1;
      else if (s < -MateThreshold) s += ply;
      else if (s == 0) {
        s = side_draw_value[side];
        const int material = MaterialOf(block, side);
        if (material > 0) s += 1;
        else if (material < 0) s -= 1;
      }
      if (s < beta) SaveEmptyLine(block, ply, 2, iterate.iteration);
      StoreTransposition(block, ply, TablebaseDraft, side, BoundExact, s, 0);
      return s;
    }
  }

  block->plies.check_at_ply[ply + 1] = 0;
  const int entry_alpha = alpha;
  block->moves.move_list_end[ply] = block->moves.move_list_end[ply - 1];

  const int pieces = p.material_counts[side][0];
  if (do_null && beta == alpha + 1 && !block->plies.check_at_ply[ply] && pieces && (pieces > 9 || depth < 7)) {
    block->plies.current_move[ply] = 0;
    block->plies.move_phase[ply] = 0;
    PlyState& next = block->plies.ply_state[ply + 1];
    next = block->plies.ply_state[ply];
    // With the count at 0 the next node compares (0 + 1) / 2 = 0 keys, so passing cannot produce a
    // repetition there.
    next.rule50_count = 0;
    const uint64_t saved_key = p.hash_key;
    if (next.enpassant_target) {
      // The en passant right lapses when the side passes, so its key leaves the hash. saved_key is
      // put back before the stop test, so that the early return also leaves the position with its
      // own key.
      p.hash_key ^= enpassant_keys[next.enpassant_target];
      next.enpassant_target = 0;
    }
    const int d = depth - null_move_plies - 1;
    int v = d > 0 ? -ExploreNode(block, -beta, -beta + 1, other, d, ply + 1, false)
                  : -ExploreCapturesAndChecks(block, -beta, -beta + 1, other, ply + 1);
    p.hash_key = saved_key;
    if (Stopped(block)) return 0;
    if (v >= beta) {
      StoreTransposition(block, ply, depth, side, BoundLower, v, 0);
      return v;
    }
  }

  block->moves.next_status[ply].phase = PickTableMove;

  if (!block->plies.table_move[ply] && do_null && depth >= 3) {
    const bool odd = ply & 1;
    // A root window of 20 to 60 reads -60 to -20 at even plies, where the opponent moves. Just the
    // nodes that carry this window in full get a shallower search to find a first move.
    const int root_low = odd ? iterate.window_low : -iterate.window_high;
    const int root_high = odd ? iterate.window_high : -iterate.window_low;
    if (alpha == root_low && beta == root_high) {
      // Cleared so that a cutoff before any move was picked leaves no stale move to be read as the
      // table move.
      block->plies.current_move[ply] = 0;
      int v = depth - 2 > 0 ? ExploreNode(block, alpha, beta, side, depth - 2, ply, true)
                            : ExploreCapturesAndChecks(block, alpha, beta, side, ply);
      if (Stopped(block)) return 0;
      // A value at or below alpha names no best move, so the lower bound is opened to get one.
      if (v <= alpha) {
        v = depth - 2 > 0 ? ExploreNode(block, -MateValue, beta, side, depth - 2, ply, true)
                          : ExploreCapturesAndChecks(block, -MateValue, beta, side, ply);
        if (Stopped(block)) return 0;
      }
      if (v >= beta) {
        block->plies.table_move[ply] = block->plies.current_move[ply];
      } else if (block->lines.variations[ply - 1].pathl >= ply) {
        block->plies.table_move[ply] = block->lines.variations[ply - 1].line_moves[ply];
      }
      // The shallower search ran at this same ply and used its list and selector, so both start
      // over.
      block->moves.move_list_end[ply] = block->moves.move_list_end[ply - 1];
      block->moves.next_status[ply].phase = PickTableMove;
    }
  }

  int moves_searched = 0;
  const bool in_check = block->plies.check_at_ply[ply];
  for (;;) {
    const int phase = in_check ? SelectEvasion(block, ply, side) : SelectMove(block, ply, side);
    block->plies.move_phase[ply] = static_cast<int8_t>(phase);
    if (phase == PickNone) break;
    const MoveWord move = block->plies.current_move[ply];
    ApplyMove(block, ply, move, side);
    // A move that leaves its own king in check is dropped without raising moves_searched, so mate
    // and stalemate are still recognised below. The test is skipped when the side was in check, so
    // SelectEvasion must give legal moves.
    if (!in_check && IsInCheck(block, side)) {
      block->stats.node_count++;
      RetractMove(block, ply, move, side);
      continue;
    }
    const MoveOutcome outcome = SearchMadeMove(block, kTreeNodeRules, alpha, beta, side, depth, ply, moves_searched == 0);
    RetractMove(block, ply, move, side);
    if (outcome.stopped) return 0;
    const int v = outcome.value;
    if (v >= beta) {
      RecordKiller(block, ply, move);
      StoreTransposition(block, ply, depth, side, BoundLower, v, move);
      block->stats.cutoff_count++;
      if (moves_searched == 0) block->stats.first_move_cutoffs++;
      return v;
    }
    if (v > alpha) alpha = v;
    moves_searched++;
    if (Stopped(block)) return 0;

    // The rest of the moves may go to idle threads once the first has been searched (the depth
    // first: the idle count is a line that every thread writes).
    if (SplitDepthAllows(depth, ply) && idle_threads.load(std::memory_order_relaxed) > 0) {
      block->split.split_alpha = block->split.split_value = alpha;
      block->split.split_beta = beta;
      block->split.split_side = side;
      block->split.split_depth = depth;
      block->split.split_ply = ply;
      if (SplitAtNode(block)) {
        if (Stopped(block)) return 0;
        if (block->split.owner_thread == 0) PollInputDuringSearch(ply);
        const int v = block->split.split_result;
        if (v > alpha && v >= beta) {
          RecordKiller(block, ply, block->plies.current_move[ply]);
          RecordTransposition(block, ply, depth, side, BoundLower, v);
          block->stats.cutoff_count++;
          return v;
        }
        if (v > alpha) alpha = v;
        break;  // the group has used up the selector
      }
    }
  }

  if (moves_searched == 0) {
    // A mate at ply 4 scores 4 - 32768 = -32764 and one at ply 2 scores -32766, so nearer mates
    // are worse for the mated side.
    const int v = IsInCheck(block, side) ? ply - MateValue : side_draw_value[side];
    if (alpha <= v && v < beta) SaveEmptyLine(block, ply, 0, iterate.iteration);
    return v;
  }
  if (alpha == entry_alpha) {
    StoreTransposition(block, ply, depth, side, BoundUpper, alpha, 0);
    return alpha;
  }
  BackUpLine(block, ply);
  const PrincipalVariation& line = block->lines.variations[ply];
  // The line can end before this ply, in which case no best move is stored and no killer recorded.
  const MoveWord best = line.pathl >= ply ? line.line_moves[ply] : 0;
  if (best) RecordKiller(block, ply, best);
  StoreTransposition(block, ply, depth, side, BoundExact, alpha, best);
  return alpha;
}
