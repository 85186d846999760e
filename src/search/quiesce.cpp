#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "search/iterate.h"
#include "search/parallel/parallel.h"
#include "search/search.h"

namespace {

// The main thread keeps the clock and the input in view here as at a full-width node: a
// capture tree can take seconds. true when the search is to stop.
inline bool CheckClockAndInput(SearchBlock* block, int ply) {
  if (block->split.owner_thread != 0 || --time_check_countdown > 0) return false;
  time_check_countdown = iterate.time_check_interval;
  return RunThreadZeroChecks(block, ply, 0) != 0;
}

// Stand-pat line: the position at ply is judged by its static score.
inline void MarkStandPat(SearchBlock* block, int ply) {
  PrincipalVariation& line = block->lines.variations[ply];
  line.pathl = static_cast<uint8_t>(ply - 1);
  line.path_origin = 0;
  line.path_iteration = static_cast<uint8_t>(iterate.iteration);
}

// The static score s of a quiescence node: true when it ends the node (s >= beta); otherwise,
// where it is above alpha, alpha rises to it and the node's line stands on it.
inline bool StandPatEnds(SearchBlock* block, int ply, int s, int& alpha, int beta) {
  if (s <= alpha) return false;
  if (s >= beta) return true;
  alpha = s;
  MarkStandPat(block, ply);
  return false;
}

// Puts move with key into the first n moves of run, sorted best first; equal keys stay in
// generation order.
inline void InsertByKey(MoveWord* run, int32_t* keys, int n, MoveWord move, int key) {
  int j = n;
  while (j > 0 && keys[j - 1] < key) {
    run[j] = run[j - 1];
    keys[j] = keys[j - 1];
    j--;
  }
  run[j] = move;
  keys[j] = key;
}

// Generates the captures at ply, keeps those that do not lose material, sorted by the
// exchange's outcome (the man taken where it cannot lose), best first. Returns the number
// kept (at the start of the ply's list), or -1 when a king can be taken.
int CollectQuietingCaptures(SearchBlock* block, int ply, Color side) {
  MoveWord* pool = block->moves.move_pool;
  const int start = block->moves.move_list_end[ply - 1];
  MoveWord* end = CollectCaptures(block, ply, side, pool + start);
  const int count = static_cast<int>(end - (pool + start));
  const int their_pieces = block->position.material_counts[side ^ 1][0];
  int32_t* keys = block->moves.order_keys;
  int kept = 0;
  for (int i = 0; i < count; i++) {
    const MoveWord move = pool[start + i];
    const PieceType taken_type = MoveCaptured(move);
    if (taken_type == king) return -1;
    const int mover = exchange_values[MovePiece(move)], taken = exchange_values[taken_type];
    int key;
    if (taken > mover || their_pieces == piece_weights[taken_type]) {
      key = taken;
    } else {
      if (ExchangeSurelyLoses(block->position, MoveFrom(move), MoveTo(move), side)) continue;
      const int s = ComputeStaticExchange(block, MoveFrom(move), MoveTo(move), side);
      if (s < 0) continue;
      key = s;
    }
    InsertByKey(pool + start, keys, kept++, move, key);
  }
  block->moves.move_list_end[ply] = start + kept;
  return kept;
}

// Makes a capture or check at the first quiescence ply and searches the reply: the evasion
// node when it gives check, else the capture search. false when the move is illegal.
bool SearchQuietingMove(SearchBlock* block, int ply, Color side, MoveWord move, int alpha, int beta, int* value) {
  const Color other = side ^ 1;
  block->plies.current_move[ply] = move;
  ApplyMove(block, ply, move, side);
  if (IsInCheck(block, side)) {
    RetractMove(block, ply, move, side);
    return false;
  }
  if (IsInCheck(block, other)) {
    block->stats.quiescence_check_count++;
    *value = -ExploreQuiescentEvasions(block, -beta, -alpha, other, ply + 1);
  } else {
    *value = -ExploreCaptures(block, -beta, -alpha, other, ply + 1);
  }
  RetractMove(block, ply, move, side);
  return true;
}

}  // namespace

// Generates the captures at ply sorted by the man taken, then the mover (equal ones in
// generation order): the capture search's order. Whether one loses material is asked only
// when it comes up (CaptureLosesMaterial), so a cut-off spares the tests of the rest.
// Returns the number of captures, or -1 when a king can be taken.
int CollectCapturesByValue(SearchBlock* block, int ply, Color side) {
  MoveWord* pool = block->moves.move_pool;
  const int start = block->moves.move_list_end[ply - 1];
  MoveWord* end = CollectCaptures(block, ply, side, pool + start);
  const int count = static_cast<int>(end - (pool + start));
  int32_t* keys = block->moves.order_keys;
  for (int i = 0; i < count; i++) {
    const MoveWord move = pool[start + i];
    const PieceType taken_type = MoveCaptured(move);
    if (taken_type == king) return -1;
    InsertByKey(pool + start, keys, i, move, exchange_values[taken_type] * 128 - exchange_values[MovePiece(move)]);
  }
  block->moves.move_list_end[ply] = start + count;
  return count;
}

// The capture search passes over a capture that loses material: one that takes less than
// the mover's worth, unless it trades evenly or takes the last piece, and that the exchange
// count finds losing.
bool CaptureLosesMaterial(const SearchBlock* block, MoveWord move, Color side) {
  const Position& position = block->position;
  const PieceType taken_type = MoveCaptured(move);
  if (exchange_values[taken_type] > exchange_values[MovePiece(move)] || CaptureCannotLose(position, move) ||
      position.material_counts[side ^ 1][0] == piece_weights[taken_type])
    return false;
  return ExchangeSurelyLoses(position, MoveFrom(move), MoveTo(move), side) ||
         ComputeStaticExchange(block, MoveFrom(move), MoveTo(move), side) < 0;
}

namespace {

// The captures and checks of a first quiescence ply whose static score did not end it. Apart
// from the node's entry, so that a node that ends at once saves no more registers than it needs.
[[gnu::noinline]] int SearchCapturesAndChecks(SearchBlock* block, int alpha, int beta, Color side, int ply,
                                              int entry_alpha) {
  const int kept = CollectQuietingCaptures(block, ply, side);
  if (kept < 0) return beta;
  MoveWord* pool = block->moves.move_pool;
  const int start = block->moves.move_list_end[ply - 1];
  for (int i = 0; i < kept; i++) {
    int v;
    if (!SearchQuietingMove(block, ply, side, pool[start + i], alpha, beta, &v)) continue;
    if (v > alpha) {
      if (v >= beta) return v;
      alpha = v;
    }
    if (Stopped(block)) return 0;
  }

  MoveWord* end = CollectCheckingMoves(block, side, pool + start);
  block->moves.move_list_end[ply] = static_cast<int>(end - pool);
  for (MoveWord* m = pool + start; m < end; m++) {
    const MoveWord move = *m;
    block->plies.current_move[ply] = move;
    if (ExchangeSurelyLoses(block->position, MoveFrom(move), MoveTo(move), side) ||
        ComputeStaticExchange(block, MoveFrom(move), MoveTo(move), side) < 0)
      continue;
    int v;
    if (!SearchQuietingMove(block, ply, side, move, alpha, beta, &v)) continue;
    if (v > alpha) {
      if (v >= beta) return v;
      alpha = v;
    }
    if (Stopped(block)) return 0;
  }

  if (alpha != entry_alpha) BackUpLine(block, ply);
  return alpha;
}

}  // namespace

int ExploreCapturesAndChecks(SearchBlock* block, int alpha, int beta, Color side, int ply) {
  if (ply > 63) return beta;
  block->stats.node_count++;
  if (IsDrawByRule(block, ply, side)) {
    const int v = side_draw_value[side];
    if (v >= beta) return v;
    SaveEmptyLine(block, ply, 0, iterate.iteration);
    return v;
  }
  if (CheckClockAndInput(block, ply)) return 0;
  const int entry_alpha = alpha;

  const int s = ScorePosition(block, ply, side, alpha, beta);
  if (StandPatEnds(block, ply, s, alpha, beta)) return s;
  return SearchCapturesAndChecks(block, alpha, beta, side, ply, entry_alpha);
}

namespace {

// The captures of a capture-search node whose static score s did not end it.
[[gnu::noinline]] int SearchCaptures(SearchBlock* block, int alpha, int beta, Color side, int ply, int entry_alpha,
                                     int s) {
  const int count = CollectCapturesByValue(block, ply, side);
  if (count < 0) return beta;
  MoveWord* pool = block->moves.move_pool;
  const int start = block->moves.move_list_end[ply - 1];
  const Color other = side ^ 1;
  bool searched = false;
  for (int i = 0; i < count; i++) {
    const MoveWord move = pool[start + i];
    if (CaptureLosesMaterial(block, move, side)) continue;
    searched = true;
    block->plies.current_move[ply] = move;
    ApplyMove(block, ply, move, side);
    const int v = -ExploreCaptures(block, -beta, -alpha, other, ply + 1);
    RetractMove(block, ply, move, side);
    if (v > alpha) {
      if (v >= beta) return v;
      alpha = v;
    }
    if (Stopped(block)) return 0;
  }
  if (alpha != entry_alpha) BackUpLine(block, ply);
  // With no capture to search the node stands on its static score, also below alpha.
  return searched ? alpha : s;
}

}  // namespace

int ExploreCaptures(SearchBlock* block, int alpha, int beta, Color side, int ply) {
  if (ply > 63) return beta;
  block->stats.node_count++;
  if (CheckClockAndInput(block, ply)) return 0;
  block->moves.move_list_end[ply] = block->moves.move_list_end[ply - 1];
  const int entry_alpha = alpha;

  const int s = ScorePosition(block, ply, side, alpha, beta);
  if (StandPatEnds(block, ply, s, alpha, beta)) return s;
  return SearchCaptures(block, alpha, beta, side, ply, entry_alpha, s);
}

int ExploreQuiescentEvasions(SearchBlock* block, int alpha, int beta, Color side, int ply) {
  if (ply > 63) return beta;
  block->stats.node_count++;
  if (CheckClockAndInput(block, ply)) return 0;
  if (IsDrawByRule(block, ply, side)) {
    const int v = side_draw_value[side];
    if (v < beta) SaveEmptyLine(block, ply, 0, iterate.iteration);
    return v;
  }
  block->moves.move_list_end[ply] = block->moves.move_list_end[ply - 1];
  block->moves.next_status[ply].phase = PickTableMove;
  block->plies.table_move[ply] = 0;
  const int entry_alpha = alpha;
  const Color other = side ^ 1;
  bool any = false;
  for (;;) {
    const int phase = SelectEvasion(block, ply, side);
    block->plies.move_phase[ply] = static_cast<int8_t>(phase);
    if (phase == PickNone) break;
    any = true;
    const MoveWord move = block->plies.current_move[ply];
    ApplyMove(block, ply, move, side);
    const int v = -ExploreCaptures(block, -beta, -alpha, other, ply + 1);
    RetractMove(block, ply, move, side);
    if (v > alpha) {
      if (v >= beta) return v;
      alpha = v;
    }
    if (Stopped(block)) return 0;
  }
  if (any) {
    if (alpha != entry_alpha) BackUpLine(block, ply);
    return alpha;
  }
  const int v = IsInCheck(block, side) ? ply - MateValue : side_draw_value[side];
  if (alpha <= v && v < beta) SaveEmptyLine(block, ply, 0, iterate.iteration);
  return v;
}
