// The move loop of one thread at a split point: moves come from the parent's selector, one at
// a time under the parent's lock, and are searched with the split point's window.
#include "board/board.h"
#include "search/iterate.h"
#include "search/move_search.h"
#include "search/parallel/locks.h"
#include "search/parallel/parallel.h"
#include "search/search.h"

namespace {

// Candidates move while threads share the root (a new best one goes to the front), so a
// thread names the candidate it searched by its move, never by the index it was taken at.
RootCandidate* CandidateOf(MoveWord move) {
  for (int i = 0; i < root_candidate_count; i++)
    if (root_candidates[i].candidate_move == move) return &root_candidates[i];
  return nullptr;
}

}  // namespace

void RecordRootMoveNodes(MoveWord move, uint64_t nodes) {
  if (RootCandidate* c = CandidateOf(move)) c->subtree_nodes = nodes;
}

void ReturnRootMove(MoveWord move) {
  if (RootCandidate* c = CandidateOf(move)) c->candidate_flags &= ~RootTaken;
}

int ExploreSplitPoint(SearchBlock* w, int alpha, int beta, Color side, int depth, int ply) {
  SearchBlock* parent = w->split.parent_block;
  MoveWord unfinished = 0;  // a move whose search a stop cut short
  for (;;) {
    AcquireSpinLock(parent->split.block_lock);
    int phase;
    if (ply == 1) {
      phase = SelectRootMove(parent, w, side);
      w->root.root_index = parent->root.root_index;
    } else {
      phase = w->plies.check_at_ply[ply] ? SelectEvasion(parent, ply, side) : SelectMove(parent, ply, side);
    }
    w->plies.move_phase[ply] = static_cast<int8_t>(phase);
    if (phase != PickNone) w->plies.current_move[ply] = parent->plies.current_move[ply];
    ReleaseSpinLock(parent->split.block_lock);
    if (phase == PickNone) break;
    const MoveWord move = w->plies.current_move[ply];

    ApplyMove(w, ply, move, side);
    if (!w->plies.check_at_ply[ply] && IsInCheck(w, side)) {
      RetractMove(w, ply, move, side);
      if (Stopped(w)) break;
      continue;
    }
    const uint64_t nodes_before = w->stats.node_count;
    // Every move of a split point comes after the node's first one.
    const MoveOutcome outcome = SearchMadeMove(w, kSplitPointRules, alpha, beta, side, depth, ply, false);
    if (outcome.stopped) {
      RetractMove(w, ply, move, side);
      unfinished = move;
      break;
    }
    const int v = outcome.value;

    if (ply == 1) {
      AcquireSpinLock(root_lock);
      RecordRootMoveNodes(move, w->stats.node_count - nodes_before);
      if (v > alpha && v > iterate.iteration_value) {
        AdoptRootBest(w, v, beta);
        iterate.iteration_value = v;
      }
      ReleaseSpinLock(root_lock);
    }
    if (v >= beta) {
      RetractMove(w, ply, move, side);
      AcquireSpinLock(split_lock);
      split_stop_count += 1;
      AcquireSpinLock(parent->split.block_lock);
      if (!w->split.stop_requested.load()) {
        for (int k = 0; k < kMaxThreads; k++) {
          SearchBlock* sibling = parent->split.worker_blocks[k];
          if (sibling && sibling != w) StopBlockAndWorkers(sibling);
        }
      }
      ReleaseSpinLock(parent->split.block_lock);
      ReleaseSpinLock(split_lock);
      return v;
    }
    if (v > alpha) alpha = v;
    RetractMove(w, ply, move, side);
    if (Stopped(w)) break;
  }
  if (w->split.stop_requested.load() && ply == 1 && unfinished) {
    // Its search was not finished: the next pass over the list takes the move again.
    AcquireSpinLock(root_lock);
    ReturnRootMove(unfinished);
    ReleaseSpinLock(root_lock);
  }
  return alpha;
}
