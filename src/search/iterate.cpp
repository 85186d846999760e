/*
 * Runs one search from the root and returns its score. RunIterations counts running searches and
 * calls DeepenIterations, which tries the book, has the root moves scored and sorted by
 * PrepareRootCandidates unless the caller's list is ready, and then repeats ExploreRoot one ply
 * deeper at a time. The window around the last score is widened and the same iteration repeated
 * whenever the result falls outside it. ExploreRoot draws its moves from SelectRootMove and hands
 * improvements to AdoptRootBest, both working on root_candidates under root_lock. Candidate flags
 * live through the repeats of one iteration, so they record which moves are done and how often the
 * first one has failed high or low.
 */
#include "search/iterate.h"

#include <cinttypes>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "book/choose.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/movetext.h"
#include "search/report.h"
#include "search/hash.h"
#include "search/move_search.h"
#include "search/parallel/locks.h"
#include "search/parallel/parallel.h"
#include "search/search.h"
#include "search/time.h"
#include "tablebases/probe.h"

IterationState iterate;
SearchModes search_modes;
GameProgress game_progress;
// Loaded from iterate.time_check_interval before the root moves are scored and again before the
// first iteration.
int32_t time_check_countdown = 1000000;
// GetCentiseconds readings taken as DeepenIterations starts and just before it returns.
uint32_t thinking_started_at = 0, thinking_ended_at = 0;

// While set, a position with a single root move is still searched beyond iteration 5.
bool annotation_running = false;
MoveWord solution_moves[kMaxSolutionMoves];
int solution_count = 0;
// With solution moves listed, an iteration counts as solved when its best move is outside the list
// instead of in it. With an empty list this flag alone is the verdict of each iteration.
bool avoid_mode = false;

namespace {

// Root moves scored below kDroppedBelow leave the list: the moves that leave a tablebase
// result the root holds.
constexpr int kDroppedScore = -4000000;
// Compared with <= after the sort, when the marked moves stand together at the end of the list.
constexpr int kDroppedBelow = -3000000;
// Lifts the first move of the prior line above ordinary scores for the sort and comes off again
// afterwards: 35 sorts as 2000035 and returns to 35.
constexpr int kCarriedMoveBonus = 2000000;
// Stays in the score after the sort, unlike the carried move's bonus.
constexpr int kUnderPromotionPenalty = 50;

// Compares the low 21 bits, the part of a move that a table entry keeps, so bits above them cannot
// make equal moves differ.
inline bool SameMove(MoveWord a, MoveWord b) { return (a & 0x1FFFFF) == (b & 0x1FFFFF); }

// The score that put the first root candidate first (its capture search at ply 2).
int first_candidate_score = 0;

// Guards against moves that come from outside the list: the forced root move, and the head of the
// line when a search was stopped early.
bool IsRootCandidate(MoveWord move) {
  for (int i = 0; i < root_candidate_count; i++)
    if (SameMove(root_candidates[i].candidate_move, move)) return true;
  return false;
}

// The subtraction is unsigned, so the difference stays right if the centisecond counter wraps once
// in between.
uint32_t Elapsed(uint32_t since) { return GetCentiseconds() - since; }

// Side to move at ply for a root side.
inline Color SideAt(int ply, Color root) { return (ply & 1) ? root : root ^ 1; }

// Writes the carried line into the table, each move checked for legality first.
void InstallCarriedLine(SearchBlock* block, Color side) {
  // A reference to slot 0. The loop copies the line into slots 1 and up, so the moves being read
  // are not overwritten.
  PrincipalVariation& carried = block->lines.variations[0];
  // Counts the moves really made, so that the closing loop takes back exactly those even when the
  // line breaks off early.
  int made = 0;
  for (int i = 1; i <= carried.pathl && i < kMaxPly - 1; i++) {
    block->lines.variations[i] = block->lines.variations[i - 1];
    const MoveWord m = carried.line_moves[i];
    const Color mover = SideAt(i, side);
    // The first move that fails the check ends the installation, because the later moves belong to
    // a position that can no longer be reached.
    if (!VerifyPvMove(block, i, mover, m)) {
      EmitText(MessageAlways, "ERROR, not installing bogus pv info at ply=%d\n", i);
      EmitText(MessageAlways, "not installing from=%d  to=%d  piece=%d\n", MoveFrom(m), MoveTo(m), MovePiece(m));
      EmitText(MessageAlways, "pathlen=%d\n", carried.pathl);
      break;
    }
    // Comes before ApplyMove: the table key is taken from the position in which mover is still to
    // move.
    InstallTableMove(block, i, mover, m);
    ApplyMove(block, i, m, mover);
    made = i;
  }
  for (int i = made; i >= 1; i--) RetractMove(block, i, carried.line_moves[i], SideAt(i, side));
}

// Turns measured speed into the number of nodes between two looks at the clock. Outside analysis
// the 50000 floor applies before the division: 1000000 nodes per second on 4 threads give 250000,
// and a target of 80 centiseconds divides that by 20, to 12500. Analysis caps the figure at 50000
// instead, and the final range is 1 to 3000000.
void SetTimeCheckInterval(SearchBlock* block) {
  // Without any nodes there is no speed to go by, so the interval set earlier stays.
  if (block->stats.node_count == 0) return;
  int64_t x = iterate.measured_nps / (thread_limit > 1 ? thread_limit : 1);
  if (search_modes.analysis_mode) {
    if (x > 50000) x = 50000;
  } else {
    if (x < 50000) x = 50000;
    const int target = move_budget.target_time;
    if (target <= 50) x /= 100;
    else if (target <= 100) x /= 20;
    else if (target <= 300) x /= 10;
  }
  // A node limit overrides the speed-based figure, so that the next check comes no later than the
  // nodes still allowed.
  if (search_limits.node_limit) x = static_cast<uint32_t>(search_limits.node_limit - block->stats.node_count);
  if (x > 3000000) x = 3000000;
  if (x < 1) x = 1;
  iterate.time_check_interval = static_cast<int32_t>(x);
}

// Fail-high or fail-low markers as seen from White.
const char* FailMarker(int count, bool high, Color side) {
  // The texts follow the widening in DeepenIterations: the edge moves by 100, then by 200 more
  // (300 in all), then opens completely.
  static const char* const kUp[3] = {"+1", "+3", "+M"};
  static const char* const kDown[3] = {"-1", "-3", "-M"};
  // A fail high for White and a fail low for Black both mean that White stands better than
  // expected, so both show a plus.
  const bool up = high == (side == white);
  // A count of 1, 2 or 3 picks the first, second or third text; values outside that range are
  // clamped to the nearest one.
  return (up ? kUp : kDown)[count < 1 ? 0 : (count > 3 ? 2 : count - 1)];
}

// A fail high names the new move and publishes it to the interface; a fail low has no new move, so
// it names the first root candidate and is just printed.
void ShowFailLine(SearchBlock* block, bool high, int count, Color side, int value) {
  const uint32_t mask = high ? MessageChanges : MessageVariation;
  const uint32_t elapsed = Elapsed(move_budget.search_started_at);
  EmitText(mask, "               %2i   %s     %2s   ", iterate.iteration, FormatTimeColumn(elapsed),
           FailMarker(count, high, side));
  const bool numbers = verbosity_mask & MessageMoveNumbers;
  if (numbers) {
    EmitText(mask, "%d. ", game_progress.current_move_number);
    if (side == black) EmitText(mask, "... ");
  }
  if (high) {
    // AdoptRootBest has put the failing move at the head of this line if another move stood there.
    const char* text = FormatMoveText(block, block->lines.variations[1].line_moves[1], 1, side);
    EmitText(mask, "%s!!\n", text);
    // Offset of the next piece of text: the optional move number and dots come first, and the move
    // is appended behind them.
    int n = 0;
    if (numbers) n += std::snprintf(last_pv_text + n, sizeof last_pv_text - n, " %d.", game_progress.current_move_number);
    if (numbers && side == black) n += std::snprintf(last_pv_text + n, sizeof last_pv_text - n, " ...");
    std::snprintf(last_pv_text + n, sizeof last_pv_text - n, " %s!!", text);
    PublishSearchInfo(ReportNewBest, side, iterate.iteration, elapsed, value, block->stats.node_count,
                      static_cast<int>(block->stats.tb_hit_count), last_pv_text);
  } else {
    EmitText(mask, "%s\n", FormatMoveText(block, root_candidates[0].candidate_move, 1, side));
  }
}

// Flags pile up with repeated failures, so the highest one set decides: first and second together
// give 2, none gives 0.
int CountFlags(uint32_t flags, uint32_t first, uint32_t second, uint32_t third) {
  return (flags & third) ? 3 : (flags & second) ? 2 : (flags & first) ? 1 : 0;
}

// Statistics at the end of a search.
void ShowSearchStatistics(SearchBlock* block, uint32_t elapsed_total) {
  const uint32_t elapsed = Elapsed(move_budget.search_started_at);
  // Both counters go up by one so that the percentage below never divides by zero; a search
  // without cut-offs shows 100%.
  block->stats.cutoff_count++;
  block->stats.first_move_cutoffs++;
  EmitText(MessageStats, "              time=%s  mat=%d", FormatTimeCompact(elapsed),
           block->position.material_evaluation / (pawn_value ? pawn_value : 100));
  EmitText(MessageStats, "  n=%" PRIu64, block->stats.node_count);
  EmitText(MessageStats, "  fh=%" PRIu64 "%%", 100 * block->stats.first_move_cutoffs / block->stats.cutoff_count);
  EmitText(MessageStats, "  nps=%s\n", FormatCount(static_cast<uint32_t>(iterate.measured_nps)));
  EmitText(MessageExtStats, "              ext-> check=%s ", FormatCount(block->stats.check_extension_count));
  EmitText(MessageExtStats, "qcheck=%s ", FormatCount(block->stats.quiescence_check_count));
  EmitText(MessageExtStats, "reduce=%s", FormatCount(block->stats.reductions_tried));
  EmitText(MessageExtStats, "/%s\n", FormatCount(block->stats.reductions_made));
  EmitText(MessageExtStats, "              predicted=%d  evals=%s  50move=%d", game_progress.predicted_moves,
           FormatCount(block->stats.eval_count), block->plies.ply_state[0].rule50_count);
  EmitText(MessageExtStats, "  EGTBprobes=%s  hits=%s\n", FormatCount(block->stats.tb_probe_count),
           FormatCount(block->stats.tb_hit_count));
  EmitText(MessageExtStats, "              SMP->  splits=%d  aborts=%d  data=%d/%d  ", split_count, split_stop_count,
           blocks_high_water, 1024);
  EmitText(MessageExtStats, "elap=%s\n", FormatTimeCompact(elapsed_total));
}

}  // namespace

// Fills root_candidates with the legal moves, best first, each scored by the negated result of a
// capture search after it. Moves that would give away a tablebase win, or a draw being played for
// a swindle, are removed. It works on the first search block and makes and retracts every move
// there, so that block must stand at the root position.
void PrepareRootCandidates(Color side) {
  SearchBlock* block = search_blocks[0];
  const Color other = side ^ 1;
  iterate.root_in_tablebase = 0;
  // Stays 0 unless the tablebases show a win at the root; otherwise it is the highest reply score
  // at which a move is kept.
  int keep_score = 0;
  // The piece count is read anew at each call, so a capture just made can bring the position into
  // range. The castling rights are those at ply 1, even when ply 2 is probed.
  auto probe_allowed = [&]() {
    return tb_probe_men && block->position.TotalAllPieces <= tb_probe_men &&
           block->plies.ply_state[1].castle_status[0] + block->plies.ply_state[1].castle_status[1] == 0;
  };
  if (probe_allowed()) {
    int s;
    if (ProbeTablebaseScore(block, 1, side, &s)) {
      // A drawn root with material in hand is worth playing on: moves that leave the draw are
      // dropped here, and DeepenIterations then searches without the tablebases.
      if (search_limits.swindle_enabled && s == side_draw_value[side] && MaterialOf(block, side) > 0)
        iterate.root_in_tablebase = 1;
      // Reply scores are seen from the other side, hence the sign. If 32000 counts as a win, the
      // bound is -32001: a reply score of -32001 keeps the move, while -32000 is above the bound
      // and drops it.
      if (s > MateThreshold) keep_score = -s - 1;
    }
  }
  move_budget.obvious_move = 0;

  MoveWord moves[kMaxMovesPerPosition];
  int scores[kMaxMovesPerPosition];
  int count = static_cast<int>(CollectLegalMoves(block, 1, side, moves) - moves);
  if (count > kRootCandidateRoom) count = kRootCandidateRoom;
  block->moves.move_list_end[0] = block->moves.move_list_end[1] = 0;
  for (int i = 0; i < count; i++) {
    const MoveWord m = moves[i];
    ApplyMove(block, 1, m, side);
    block->plies.current_move[1] = m;
    int u;
    if (iterate.root_in_tablebase && probe_allowed() && ProbeTablebaseScore(block, 2, other, &u) &&
        u != side_draw_value[other]) {
      // A move whose reply cannot be probed does not come here; it falls through to the ordinary
      // scoring and stays in the list.
      scores[i] = kDroppedScore;
    } else if (keep_score && probe_allowed() && ProbeTablebaseScore(block, 2, other, &u) && keep_score < u) {
      scores[i] = kDroppedScore;
    } else {
      // The full window gives a true score rather than a bound, which the sort and the test for an
      // obvious move depend on.
      scores[i] = -ExploreCaptures(block, -MateValue, MateValue, other, 2);
      if (SameMove(m, prior_pv.line_moves[1])) scores[i] += kCarriedMoveBonus;
      if (MovePromote(m) && MovePromote(m) != queen) scores[i] -= kUnderPromotionPenalty;
    }
    RetractMove(block, 1, m, side);
  }
  // Highest first; equal scores keep their order.
  for (int i = 1; i < count; i++) {
    const MoveWord m = moves[i];
    const int score = scores[i];
    int j = i - 1;
    for (; j >= 0 && scores[j] < score; j--) {
      moves[j + 1] = moves[j];
      scores[j + 1] = scores[j];
    }
    moves[j + 1] = m;
    scores[j + 1] = score;
  }
  while (count > 0 && scores[count - 1] <= kDroppedBelow) count--;
  // Must come before the gap to the second move is measured, or a carried move would look far
  // ahead. A carried move that was dropped never got the bonus, and then the test leaves the score
  // alone.
  if (count > 0 && scores[0] > kCarriedMoveBonus / 2) scores[0] -= kCarriedMoveBonus;
  // DeepenIterations falls back on this score when a search is stopped before a root move is
  // finished.
  first_candidate_score = count > 0 ? scores[0] : 0;

  // A lead of more than 200 is not enough by itself: the move must also take the piece that moved
  // last on its arrival square, or the best score must be under 100. The mark is withdrawn when
  // another move takes first place or the first one fails low.
  if (count > 1 && scores[0] > scores[1] + 200) {
    const MoveWord first = moves[0];
    const MoveWord last = game_progress.last_game_move;
    if ((last && MoveTo(first) == MoveTo(last) && MoveCaptured(first) == MovePiece(last)) || scores[0] < 100)
      move_budget.obvious_move = 1;
  }

  if (verbosity_mask & MessagePly1) {
    EmitText(MessagePly1, "%d moves at root\n", count);
    EmitText(MessagePly1, "        move   score\n");
    for (int i = 0; i < count; i++) {
      EmitText(MessagePly1, "%12s", FormatMoveText(block, moves[i], 1, side));
      EmitText(MessagePly1, "%8d\n", scores[i]);
    }
  }

  iterate.tb_stop_suppressed = 0;
  if (keep_score) {
    int i = 0;
    for (; i < count; i++) {
      ApplyMove(block, 1, moves[i], side);
      bool differs = false;
      if (probe_allowed()) {
        int u;
        differs = ProbeTablebaseScore(block, 2, other, &u) != side_draw_value[other];
      }
      RetractMove(block, 1, moves[i], side);
      if (differs) break;
    }
    iterate.tb_stop_suppressed = i == count;
  }

  root_candidate_count = count;
  for (int i = 0; i < count; i++) {
    root_candidates[i].candidate_move = moves[i];
    root_candidates[i].subtree_nodes = 0;
    // Has PickRootCandidate hand the move out in phase PickRemaining; the first candidate, without
    // the flag, goes out as PickTableMove.
    root_candidates[i].candidate_flags = RootLateMove;
  }
  if (count > 0) root_candidates[0].candidate_flags = 0;
}

namespace {

// Scoring the root moves can take seconds in a crowded position: meanwhile input is read and,
// as in a first iteration, the hard time limit and a node limit hold.
void StartRootScoring(int kind) {
  ComputeMoveBudget(kind, 0);
  iterate.iteration = 0;
  // Runs once before the book is consulted and again before the root moves are scored, so that
  // time spent in the book does not leave a half-used countdown.
  time_check_countdown = iterate.time_check_interval;
}

// Chooses the next untaken root move for block and returns its phase, or 0 when the caller should
// stop asking. It reads and changes candidate flags, so root_lock must be held.
int PickRootCandidate(SearchBlock* block, SearchBlock* text_block, Color side) {
  // Added rather than assigned: once a time stop has been counted, a later check that returns 0
  // cannot undo it.
  time_stop_count += CheckTimeBudget(block, 1);
  if (time_stop_count) return 0;
  // With one move to play, deeper iterations cannot change the choice. Annotation, pondering and
  // book searches carry on.
  if (root_candidate_count == 1 && iterate.iteration >= 5 && !annotation_running && !search_modes.searching_ponder &&
      !book_search_active) {
    stop_search = 1;
    return 0;
  }
  if (root_candidate_count == 0) return 0;
  int taken = 0;
  for (int i = 0; i < root_candidate_count; i++)
    if (root_candidates[i].candidate_flags & RootTaken) taken++;
  const uint32_t first_flags = root_candidates[0].candidate_flags;
  // The first move has been searched and did not raise the score above the lower edge. Ending the
  // pass here lets DeepenIterations lower the window before time goes into the other moves. After
  // a fail high the edge is not lowered for a later low score, so then the remaining moves must be
  // searched.
  if (taken == 1 && (first_flags & RootTaken) && iterate.iteration_value == iterate.window_low &&
      !(first_flags & (RootFailHigh1 | RootFailHigh2 | RootFailHigh3)))
    return 0;
  int index = -1;
  for (int i = 0; i < root_candidate_count; i++) {
    RootCandidate& c = root_candidates[i];
    if (c.candidate_flags & RootTaken) continue;
    if (search_limits.forced_root_move && !SameMove(c.candidate_move, search_limits.forced_root_move)) {
      // Marking the other moves as taken keeps later calls from considering them again in this
      // iteration.
      c.candidate_flags |= RootTaken;
      continue;
    }
    index = i;
    break;
  }
  if (index < 0) return 0;
  RootCandidate& chosen = root_candidates[index];
  block->plies.current_move[1] = chosen.candidate_move;
  block->root.root_index = index;
  // Set while the lock is held, so two threads cannot receive the same move.
  chosen.candidate_flags |= RootTaken;

  if (block->stats.node_count > search_limits.noise_nodes && (verbosity_mask & MessageMoves)) {
    // Taken while root_lock is already held. Code that needs both locks must keep this order or
    // risk a deadlock.
    AcquireSpinLock(output_lock);
    std::snprintf(text_block->root.root_progress_text, sizeof text_block->root.root_progress_text, "%d/%d", index + 1,
                  root_candidate_count);
    move_budget.search_checked_at = GetCentiseconds();
    const uint32_t elapsed = move_budget.search_checked_at - move_budget.search_started_at;
    PrintDirect("               %2i   %s%7s%s  ", iterate.iteration, FormatTimeColumn(elapsed),
                text_block->root.root_progress_text, search_modes.searching_ponder ? "?" : "*");
    if ((verbosity_mask & MessageMoveNumbers)) {
      PrintDirect("%d. ", game_progress.current_move_number);
      if (side == black) PrintDirect("... ");
    }
    std::snprintf(text_block->root.root_move_san, sizeof text_block->root.root_move_san, "%-8s",
                  FormatMoveText(block, chosen.candidate_move, 1, side));
    const uint64_t nodes = CountSearchNodes();
    // At least one centisecond, to avoid dividing by zero. 30000 nodes in 20 centiseconds give
    // 150000 nodes per second.
    const uint32_t time = elapsed > 1 ? elapsed : 1;
    iterate.measured_nps = static_cast<int32_t>(100 * nodes / time);
    PrintDirect("%s", text_block->root.root_move_san);
    // The carriage return without a newline lets the next progress line overwrite this one.
    PrintDirect("(%snps)             \r", FormatCount(static_cast<uint32_t>(iterate.measured_nps)));
    ReleaseSpinLock(output_lock);
  }
  return (chosen.candidate_flags & RootLateMove) ? PickRemaining : PickTableMove;
}

}  // namespace

// The root candidates are shared by the threads of a split at the root: one lock guards
// handing them out and moving a new best one to the front.
int SelectRootMove(SearchBlock* block, SearchBlock* text_block, Color side) {
  AcquireSpinLock(root_lock);
  const int phase = PickRootCandidate(block, text_block, side);
  ReleaseSpinLock(root_lock);
  return phase;
}

// Makes the move just searched the new root best: it goes to the front of the candidates and its
// line becomes the principal variation. ExploreRoot calls it under root_lock with the move still
// made on the board.
void AdoptRootBest(SearchBlock* block, int value, int beta) {
  iterate.pv_output_on = iterate.pv_output_on || block->stats.node_count > search_limits.noise_nodes;
  // A score from an interrupted search is not reliable, so the previous best move and line stay.
  if (stop_search) return;
  iterate.best_move_iteration = iterate.iteration;
  const MoveWord move = block->plies.current_move[1];
  int index = -1;
  for (int i = 0; i < root_candidate_count; i++)
    if (root_candidates[i].candidate_move == move) {
      index = i;
      break;
    }
  if (index > 0) {
    // The candidates ahead of the new best slide back one place and keep their order.
    const RootCandidate best = root_candidates[index];
    for (int i = index; i > 0; i--) root_candidates[i] = root_candidates[i - 1];
    root_candidates[0] = best;
    block->root.root_index = 0;
    // A change of best move shows that the first choice was not obvious after all.
    move_budget.obvious_move = 0;
  }
  move_budget.search_checked_at = GetCentiseconds();
  const Color side = iterate.root_side;
  if (value < beta) {
    // The variation is printed from the root position, so the move is taken back for the call and
    // made again afterwards.
    RetractMove(block, 1, move, side);
    ShowVariation(block, ReportNewBest, side, Elapsed(move_budget.search_started_at), value, &block->lines.variations[1]);
    ApplyMove(block, 1, move, side);
  } else if (block->lines.variations[1].line_moves[1] != move) {
    // A score at or above beta may come without a line for this move; the line is then cut to the
    // move alone, so that no older variation appears under it.
    PrincipalVariation& line = block->lines.variations[1];
    line.line_moves[1] = move;
    line.pathl = 1;
    line.path_origin = 0;
    line.path_iteration = static_cast<uint8_t>(iterate.iteration);
  }
  block->lines.variations[0] = block->lines.variations[1];
  // The iteration loop reads the line from the first block, which need not be the block that found
  // the move.
  search_blocks[0]->lines.variations[0] = block->lines.variations[1];
}

// Searches the root moves still to be taken and returns a score at or above beta at once,
// otherwise the best alpha reached. After a stop it returns 0, which means nothing: the caller
// looks at stop_search and time_stop_count before it uses the value.
int ExploreRoot(SearchBlock* block, int alpha, int beta, Color side, int depth) {
  block->plies.check_at_ply[1] = static_cast<int8_t>(IsInCheck(block, side));
  bool first = true;
  for (;;) {
    const int phase = SelectRootMove(block, block, side);
    block->plies.move_phase[1] = static_cast<int8_t>(phase);
    if (phase == PickNone) break;
    const MoveWord move = block->plies.current_move[1];
    ApplyMove(block, 1, move, side);
    const uint64_t nodes_before = block->stats.node_count;
    const MoveOutcome outcome = SearchMadeMove(block, kRootRules, alpha, beta, side, depth, 1, first);
    first = false;
    const int v = outcome.value;
    // An unfinished search leaves neither a node count nor a new best move behind.
    if (!stop_search) {
      AcquireSpinLock(root_lock);
      root_candidates[block->root.root_index].subtree_nodes = block->stats.node_count - nodes_before;
      if (v > alpha) AdoptRootBest(block, v, beta);
      ReleaseSpinLock(root_lock);
      if (v > alpha) {
        if (v >= beta) {
          // Holds the last score proven inside the window, not the bound v, so that a stop during
          // the next pass cannot pass off a bound as a result.
          iterate.iteration_value = alpha;
          RecordKiller(block, 1, move);
          RetractMove(block, 1, move, side);
          return v;
        }
        alpha = v;
      }
      // PickRootCandidate compares this with the lower window edge to tell whether the first move
      // has raised the score.
      iterate.iteration_value = alpha;
    }
    // Comes before the return on a stop, so the board is back at the root position whichever way
    // the loop ends.
    RetractMove(block, 1, move, side);
    if (stop_search) return 0;
    if (smproot_enabled.load(std::memory_order_relaxed) && idle_threads.load(std::memory_order_relaxed) > 0 &&
        MaySplitAtRoot()) {
      // The last move is already taken back, so helpers start from the root position and with the
      // alpha reached so far.
      block->split.split_ply = 1;
      block->split.split_alpha = block->split.split_value = alpha;
      block->split.split_beta = beta;
      block->split.split_side = side;
      block->split.split_depth = depth;
      if (SplitAtNode(block)) {
        if (stop_search) return 0;
        const int v = block->split.split_result;
        if (v >= beta) {
          RecordKiller(block, 1, block->plies.current_move[1]);
          block->stats.cutoff_count++;
          return v;
        }
        if (v > alpha) {
          alpha = v;
          break;
        }
      }
    }
  }
  if (stop_search || time_stop_count) return 0;
  if (first) {
    const int v = IsInCheck(block, side) ? -(MateValue - 1) : side_draw_value[side];
    if (alpha <= v && v < beta) {
      block->lines.variations[0].pathl = 0;
      block->lines.variations[0].path_origin = 0;
      block->lines.variations[0].path_iteration = static_cast<uint8_t>(iterate.iteration);
      AdoptRootBest(block, v, beta);
    }
    return v;
  }
  RecordKiller(block, 1, block->lines.variations[1].line_moves[1]);
  return alpha;
}

namespace {

// Returns settled_value, the last score that fell strictly inside its window, which may come from
// an earlier iteration than the last one run. With root_list_ready the caller has filled
// root_candidates, and they are neither rescored nor reordered before the search.
int DeepenIterations(Color side, int kind, bool root_list_ready) {
  SearchBlock* block = search_blocks[0];
  block->plies.current_move[0] = 0;
  // A starting guess of 150000 nodes per second per thread, until a measured speed exists.
  if (iterate.smoothed_nps == 0) iterate.smoothed_nps = 150000 * thread_limit;
  // One draw score seen from both sides: 20 for the root side is -20 for the opponent.
  side_draw_value[side] = draw_value;
  side_draw_value[side ^ 1] = -draw_value;
  time_stop_count = 0;
  // A search among the book moves keeps a stop that input asked for while the book was read.
  if (!book_search_active || !stop_from_input) {
    stop_search = 0;
    stop_from_input = 0;
  }
  game_progress.book_move_chosen = 0;
  thinking_started_at = move_budget.search_started_at = iterate.search_begun_at = GetCentiseconds();
  iterate.root_side = side;
  DetectTrojanPattern(block);
  iterate.best_move_iteration = 0;
  block->stats.node_count = 0;
  block->stats.cutoff_count = block->stats.first_move_cutoffs = 0;
  split_count = split_stop_count = blocks_high_water = 0;

  // The early end on a tablebase hit waits while a pawn race may be decided by the next moves.
  bool tablebase_stop_allowed = true;
  {
    const Bitboard white_pawns = block->position.bitboards[white][pawn];
    const Bitboard black_pawns = block->position.bitboards[black][pawn];
    if (white_pawns && black_pawns) {
      // One pawn of each side is examined, the one on the highest square. On neighbouring files
      // the stop is held back when one pawn is on its starting rank and the other is not yet
      // beside the double step: White at rank index 1 and Black at 3 holds it back, Black at 2
      // does not. An en passant target counts under the same condition on the files.
      const Square w = FindHighestBit(white_pawns), b = FindHighestBit(black_pawns);
      const int file_gap = FileOf(w) - FileOf(b);
      if (file_gap == 1 || file_gap == -1) {
        if ((RankOf(w) == 1 && RankOf(b) > 2) || (RankOf(b) == 6 && RankOf(w) < 5) ||
            block->plies.ply_state[1].enpassant_target)
          tablebase_stop_allowed = false;
      }
    }
  }

  bool finished = false;
  StartRootScoring(kind);
  if (!book_search_active &&
      ChooseBookMove(block, side, root_list_ready,
                     {game_progress.engine_moves_since_book, search_modes.searching_for_ponder_move != 0})) {
    // The chosen line is copied to slot 0, where the best line is read from, and the score is set
    // to 0 because nothing was searched.
    game_progress.book_move_chosen = 1;
    iterate.settled_value = 0;
    iterate.iteration_value = 0;
    block->lines.variations[0] = block->lines.variations[1];
    if (search_modes.analysis_mode) PublishSearchInfo(ReportPlainText, side, 0, 0, 0, 0, 0, last_pv_text);
    finished = true;
  }
  // A line that waits (or the end of input) ends the search; the clock leaves a move to play.
  if (!finished && stop_from_input) finished = true;

  int found_run = 0;
  if (!finished) {
    // A stop the clock made while the book was consulted, or in its search, ended only that.
    stop_search = 0;
    time_stop_count = 0;
    StartRootScoring(kind);
    // A list supplied by the caller has no scores from here, so the fallback score is 0.
    if (root_list_ready) first_candidate_score = 0;
    else PrepareRootCandidates(side);
    // The move "search" named may not be legal where the search starts: all moves are searched.
    if (search_limits.forced_root_move && !IsRootCandidate(search_limits.forced_root_move)) {
      EmitText(MessageAlways, "ERROR.  search move is not legal in this position, ignored.\n");
      search_limits.forced_root_move = 0;
    }
    iterate.tb_search_men = tb_probe_men;
    if (iterate.root_in_tablebase && search_limits.swindle_enabled && !search_modes.searching_for_ponder_move) {
      // Probing would score the covered positions as plain draws and hide the lines that set the
      // opponent problems.
      iterate.tb_search_men = 0;
      if (tb_probe_men) EmitText(MessageGeneral, "Drawn at root, trying for swindle.\n");
    }
    iterate.next_progress_time = 1500;
    // Entries are not cleared. Those of earlier searches lose their protection in the
    // depth-preferred slot, because StoreTransposition compares generations. After 7 comes 0, so
    // an entry untouched for eight searches looks current again.
    hash_tables.tt_generation = (hash_tables.tt_generation + 1) & 7;
    time_check_countdown = iterate.time_check_interval;
    block->stats.eval_count = block->stats.tb_probe_count = block->stats.tb_hit_count = 0;
    block->stats.check_extension_count = block->stats.quiescence_check_count = 0;
    block->stats.reductions_tried = block->stats.reductions_made = 0;

    if (root_candidate_count == 0) {
      thinking_ended_at = GetCentiseconds();
      block->lines.variations[0].pathl = 0;
      block->lines.variations[0].path_iteration = 0;
      // In check it is mate, one ply short of the full mate value; otherwise it is stalemate, with
      // the side's draw score.
      iterate.iteration_value = IsInCheck(block, side) ? -(MateValue - 1) : side_draw_value[side];
      EmitText(MessageChanges | MessageVariation, "              depth   time  score   variation\n");
      EmitText(MessageChanges | MessageVariation, "                                    (no moves)\n");
      block->stats.node_count = 1;
      // A search for a move to ponder on must not replace the score settled for the move actually
      // played.
      if (!search_modes.searching_for_ponder_move) iterate.settled_value = iterate.iteration_value;
      return iterate.iteration_value;
    }

    AllotMoveTime(kind);
    // Continues where the previous line left off: a prior line from iteration 9 starts this search
    // at 10, while one from iteration 1 or 0 starts it afresh.
    iterate.iteration = prior_pv.path_iteration > 1 ? prior_pv.path_iteration + 1 : 1;
    if (iterate.iteration > 60) iterate.iteration = 60;
    EmitText(MessageChanges | MessageVariation, "              depth   time  score   variation (%d)\n",
             iterate.iteration);
    block->lines.variations[0] = prior_pv;
    if (iterate.iteration > 1) {
      // The previous score is a good forecast when the line is carried over; a first iteration has
      // none and starts fully open.
      iterate.window_low = game_progress.recent_search_value - 40;
      iterate.window_high = game_progress.recent_search_value + 40;
    } else {
      iterate.window_low = -InfiniteScore;
      iterate.window_high = InfiniteScore;
    }
    // Must equal the lower edge before each pass, because PickRootCandidate takes equality as a
    // sign that no move has raised the score yet.
    iterate.iteration_value = iterate.window_low;
    StartMissingWorkers();
    iterate.pv_output_on = 0;
    if (search_limits.node_limit)
      iterate.time_check_interval = static_cast<int32_t>(search_limits.node_limit > 3000000 ? 3000000 : search_limits.node_limit);

    // A stop read while the root moves were scored (a line that waits, the end of input) holds.
    for (; iterate.iteration <= 60 && !stop_search; iterate.iteration++) {
      // Repeated before each iteration, since the last one may have overwritten these table
      // entries.
      if (block->lines.variations[0].pathl > 0) InstallCarriedLine(block, side);
      if (search_limits.trace_level) {
        PrintDirect("==================================\n");
        PrintDirect("=      search iteration %2d       =\n", iterate.iteration);
        PrintDirect("==================================\n");
      }
      SetTimeCheckInterval(block);
      int v;
      for (;;) {
        work_slots[0] = block;
        for (int i = 0; i < root_candidate_count; i++)
          if (!(root_candidates[i].candidate_flags & RootTaken)) {
            // The first move to be handed out in this pass goes out as PickTableMove, even if it
            // carried the late mark.
            root_candidates[i].candidate_flags &= ~RootLateMove;
            break;
          }
        v = ExploreRoot(block, iterate.window_low, iterate.window_high, side, iterate.iteration);
        iterate.pv_output_on = block->stats.node_count > search_limits.noise_nodes;
        if (stop_search || time_stop_count) break;
        if (move_budget.target_time > move_budget.hard_time_cap) move_budget.target_time = move_budget.hard_time_cap;
        // AdoptRootBest moves a failing-high candidate to slot 0, so the failure history belongs
        // to that move and travels with it.
        uint32_t& flags = root_candidates[0].candidate_flags;
        // A window already open to the end cannot widen further: the iteration ends.
        const bool fully_open_above = iterate.window_high >= InfiniteScore;
        const bool fully_open_below = iterate.window_low <= -InfiniteScore;
        if (v >= iterate.window_high && !fully_open_above) {
          // A previous score of 20 gives an upper edge of 60; successive fail highs raise it to
          // 160, then 360, then infinity.
          const int count = CountFlags(flags, RootFailHigh1, RootFailHigh2, RootFailHigh3);
          flags |= count == 0 ? RootFailHigh1 : count == 1 ? RootFailHigh2 : RootFailHigh3;
          if (flags & RootFailLow3) iterate.window_low = -InfiniteScore;
          else if (flags & RootFailLow2) iterate.window_low -= 200;
          else if (flags & RootFailLow1) iterate.window_low -= 100;
          if (flags & RootFailHigh3) iterate.window_high = InfiniteScore;
          else if (flags & RootFailHigh2) iterate.window_high += 200;
          else iterate.window_high += 100;
          if (iterate.pv_output_on) ShowFailLine(block, true, count + 1, side, v);
        } else if (v <= iterate.window_low && !fully_open_below &&
                   !(flags & (RootFailHigh1 | RootFailHigh2 | RootFailHigh3))) {
          // Reached only if the first move has not failed high in this iteration. Without that
          // condition the window could widen alternately up and down; instead such a low score
          // ends the iteration. From a previous score of 20 the lower edge goes from -20 to -120,
          // -320 and then minus infinity.
          const int count = CountFlags(flags, RootFailLow1, RootFailLow2, RootFailLow3);
          flags |= count == 0 ? RootFailLow1 : count == 1 ? RootFailLow2 : RootFailLow3;
          if (flags & RootFailLow3) iterate.window_low = -InfiniteScore;
          else if (flags & RootFailLow2) iterate.window_low -= 200;
          else iterate.window_low -= 100;
          // The move has turned out worse than expected, so it no longer justifies a quick reply.
          move_budget.obvious_move = 0;
          if (iterate.pv_output_on && !stop_search && !time_stop_count) ShowFailLine(block, false, count + 1, side, v);
        } else {
          break;
        }
        iterate.iteration_value = iterate.window_low;
        // Only the first move is offered again. Moves finished before a fail high stay taken,
        // since they were already beaten by the move now in front.
        root_candidates[0].candidate_flags &= ~RootTaken;
        root_candidates[0].subtree_nodes = 0;
      }

      // A score on or outside an edge is a bound, so the last settled score is kept instead.
      if (iterate.window_low < iterate.iteration_value && iterate.iteration_value < iterate.window_high)
        iterate.settled_value = iterate.iteration_value;
      bool found;
      if (solution_count > 0) {
        bool listed = false;
        for (int i = 0; i < solution_count; i++)
          if (SameMove(solution_moves[i], block->lines.variations[0].line_moves[1])) listed = true;
        found = avoid_mode ? !listed : listed;
      } else {
        found = avoid_mode;
      }
      // Counts consecutive solved iterations; one miss starts the count over, and reaching
      // exitcnt_limit ends the search.
      found_run = found ? found_run + 1 : 0;

      move_budget.search_checked_at = GetCentiseconds();
      if (root_candidate_count > 1) {
        // Later candidates by subtree size, largest first; the first stays first.
        for (int i = 2; i < root_candidate_count; i++) {
          // A large subtree means the move was hard to refute, so it deserves an earlier place
          // next time.
          const RootCandidate c = root_candidates[i];
          int j = i - 1;
          for (; j >= 1 && root_candidates[j].subtree_nodes < c.subtree_nodes; j--) root_candidates[j + 1] = root_candidates[j];
          root_candidates[j + 1] = c;
        }
      }
      // Drops the taken marks and the failure history, so each candidate is available again and
      // widening starts from its first step.
      for (int i = 0; i < root_candidate_count; i++) root_candidates[i].candidate_flags &= RootLateMove;
      if (root_candidates[0].subtree_nodes > 1000) {
        // With 9000 nodes under the first move, other candidates above 3000 are also marked
        // RootNoSplit; only the first 16 are considered. In a list of 20, those from index 6 on
        // are marked late.
        const uint64_t third = root_candidates[0].subtree_nodes / 3;
        for (int i = 0; i < root_candidate_count && i < 16; i++)
          if (i == 0 || root_candidates[i].subtree_nodes > third) root_candidates[i].candidate_flags |= RootNoSplit;
        for (int i = 0; i < root_candidate_count; i++)
          if (i > root_candidate_count / 4) root_candidates[i].candidate_flags |= RootLateMove;
      }
      if (verbosity_mask & MessageNodes) {
        EmitText(MessageGeneral, "       move       nodes      hi/low   reduce\n");
        uint64_t total = 0;
        for (int i = 0; i < root_candidate_count; i++) {
          const RootCandidate& c = root_candidates[i];
          total += c.subtree_nodes;
          EmitText(MessageGeneral, " %10s  %10" PRIu64 "       %d   %d     %d\n",
                   FormatMoveText(block, c.candidate_move, 1, side), c.subtree_nodes,
                   (c.candidate_flags & (RootFailHigh1 | RootFailHigh2 | RootFailHigh3)) ? 1 : 0,
                   (c.candidate_flags & (RootFailLow1 | RootFailLow2 | RootFailLow3)) ? 1 : 0,
                   (c.candidate_flags & RootLateMove) ? 1 : 0);
        }
        EmitText(MessageNodes, "      total  %10" PRIu64 "\n", total);
      }
      // The counts serve one iteration at a time and are cleared once the sorting and the printed
      // table have used them.
      for (int i = 0; i < root_candidate_count; i++) root_candidates[i].subtree_nodes = 0;
      const uint32_t since_start = Elapsed(move_budget.search_started_at);
      // Within the first 10 centiseconds the clock is too coarse for a useful speed, so a fixed
      // million is assumed.
      iterate.measured_nps = since_start <= 10 ? 1000000 : static_cast<int32_t>(block->stats.node_count * 100 / since_start);

      const bool stopped = stop_search || time_stop_count;
      if (!stopped && v != -(MateValue - 1) &&
          (iterate.pv_output_on || found_run >= search_limits.exitcnt_limit || v > MateThreshold ||
           block->lines.variations[0].path_origin == 2))
        ShowVariation(block, ReportIteration, side, since_start, v, &block->lines.variations[0]);
      // Centres the next window on this score: 35 gives -5 to 75. After a stop v is 0, and the
      // loop ends before the window is used.
      iterate.window_low = v - 40;
      iterate.window_high = v + 40;
      iterate.iteration_value = iterate.window_low;

      // A mate this near lies within the depth already searched: iteration 7 accepts scores from
      // MateValue - 8 up. It must also improve on the last mate value, otherwise the search goes
      // on.
      if (iterate.iteration > 3 && v > MateThreshold && v >= MateValue - 1 - iterate.iteration && v > game_progress.last_mate_value)
        break;
      if (search_limits.depth_limit && iterate.iteration >= search_limits.depth_limit) break;
      if (stopped) break;
      move_budget.search_checked_at = GetCentiseconds();
      // The target time binds only a search for the engine's own move; pondering and analysis run
      // on past it.
      if (static_cast<int>(move_budget.search_checked_at - move_budget.search_started_at) >= move_budget.target_time &&
          search_modes.searching_own_move)
        break;
      if (found_run >= search_limits.exitcnt_limit) break;
      if (iterate.iteration > 3 && block->position.TotalAllPieces <= tb_probe_men && tablebase_stop_allowed &&
          iterate.tb_search_men && !iterate.tb_stop_suppressed) {
        int s;
        // The root's result is known exactly, so deeper iterations would add nothing to it.
        if (ProbeTablebaseScore(block, 1, side, &s)) break;
      }
      if (search_limits.node_limit && block->stats.node_count >= search_limits.node_limit) break;
    }
    // Running through the last iteration leaves the counter at 61.
    if (iterate.iteration > 60) iterate.iteration = 60;

    // Stopped before its first root move was finished (a node limit, a stop), a search for a
    // move to play still has one: the first candidate, with the score that put it first. The
    // search for a move to ponder on then just finds none.
    PrincipalVariation& line = block->lines.variations[0];
    if (!search_modes.searching_for_ponder_move && (line.pathl == 0 || !IsRootCandidate(line.line_moves[1]))) {
      line.line_moves[1] = root_candidates[0].candidate_move;
      line.pathl = 1;
      line.path_origin = 0;
      line.path_iteration = 0;
      iterate.settled_value = first_candidate_score;
    }
  }

  move_budget.search_checked_at = GetCentiseconds();
  const uint32_t elapsed = move_budget.search_checked_at - iterate.search_begun_at;
  // A very short search keeps the speed measured earlier.
  if (elapsed > 10) iterate.measured_nps = static_cast<int32_t>(block->stats.node_count * 100 / elapsed);
  // One tenth of the new speed enters the average: 200000 and a measured 300000 give 210000.
  // Searches that probed tablebases are left out, as probing distorts the node rate.
  if (block->stats.tb_probe_count == 0)
    iterate.smoothed_nps =
        iterate.smoothed_nps ? (9 * iterate.smoothed_nps + iterate.measured_nps) / 10 : iterate.measured_nps;
  if (block->stats.eval_count < 1) block->stats.eval_count = 1;
  // A stop that did not come from the clock suppresses the closing statistics.
  const bool stopped_early = stop_search && !time_stop_count;
  if (!game_progress.book_move_chosen && !stopped_early && !search_modes.searching_for_ponder_move) ShowSearchStatistics(block, elapsed);
  EndWorkersAfterSearch(search_modes.ponder_enabled);
  // A forced root move holds for one search.
  search_limits.forced_root_move = 0;
  thinking_ended_at = GetCentiseconds();
  return iterate.settled_value;
}

}  // namespace

// Stale pawn evaluations are emptied before the counter rises and only when no search is running;
// a nested call finds the counter above 0 and leaves them alone, because the outer search's
// threads may be reading them.
int RunIterations(Color side, int kind, bool root_list_ready) {
  if (search_running.load() == 0) ForgetStalePawnEvaluations();
  search_running += 1;
  const int value = DeepenIterations(side, kind, root_list_ready);
  search_running -= 1;
  return value;
}
