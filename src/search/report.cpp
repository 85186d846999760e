/*
 * Turns a search line into text and sends it to the console, to a chess server and to an
 * interface. Each move is formatted before it is made, so a line is played out on the block's
 * board while its text grows, and it must be unwound before ShowVariation or FormatVariation
 * returns. ShowVariation also saves the text in last_pv_text and passes it to PublishSearchInfo,
 * which filters by kibitz level. ShowSearchProgress instead prints how many moves are left at the
 * plies of a running search.
 */
#include "search/report.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/movetext.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/parallel/locks.h"
#include "search/parallel/parallel.h"
#include "search/time.h"

char last_pv_text[kVariationTextRoom];
int text_width = 80;
int kibitz_level = 0;
int tell_channel = 0;
char tell_title[32] = "";

namespace {

// Appends to a fixed buffer, never past its end.
struct TextBuilder {
  char* text;
  int room;
  int length = 0;
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    // One byte stays reserved for the terminator. vsnprintf returns the length it wanted, not what
    // fitted, so the sum is clamped: with room 10 and length 7, a text of 5 gives 12 and is stored
    // as 9, after which further calls add nothing.
    if (length >= room - 1) return;
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(text + length, static_cast<size_t>(room - length), format, args);
    va_end(args);
    if (written > 0) length = length + written < room - 1 ? length + written : room - 1;
  }
};

bool MoveNumbersOn() { return verbosity_mask & MessageMoveNumbers; }

// Thinking lines to an interface give mates as this plus the moves to mate, mated scores as
// its negative minus the moves.
constexpr int kInterfaceMateScore = 100000;

// Scores beyond the mate threshold hold a distance in plies, which is halved into moves: 32765 is
// 3 below MateValue, so (3 + 1) / 2 = 2 gives 100002, while -32766 gives -100001. Values at or
// past InfiniteScore pass unchanged.
int InterfaceScore(int value) {
  if (value > MateThreshold && value < InfiniteScore) return kInterfaceMateScore + (MateValue - value + 1) / 2;
  if (value < -MateThreshold && value > -InfiniteScore) return -kInterfaceMateScore - (MateValue + value) / 2;
  return value;
}

// A ponder search's line starts after the move it expects of the opponent; the interface is
// shown that move first, so that the line reads from the position on its board.
void PutExpectedMoveFirst(char* shown, size_t room, Color side, const char* text) {
  const char* expected = game_progress.hint_text;
  if (!MoveNumbersOn()) {
    std::snprintf(shown, room, " %s%s", expected, text);
    return;
  }
  const int number = game_progress.current_move_number;
  if (side == black) {
    // The expected move is White's of this move number; the line's " N. ..." is dropped.
    char continued[32];
    // With number 12, the line " 12. ... Nf6" loses its first 8 characters and the expected e4
    // goes in between, giving " 12. e4 Nf6".
    std::snprintf(continued, sizeof continued, " %d. ...", number);
    const size_t length = std::strlen(continued);
    std::snprintf(shown, room, " %d. %s%s", number, expected,
                  std::strncmp(text, continued, length) == 0 ? text + length : text);
  } else {
    // Black's expected move: the move number is already one ahead for the engine's reply.
    std::snprintf(shown, room, " %d. ... %s%s", number - 1, expected, text);
  }
}

bool PonderingOnAnExpectedMove() {
  return search_modes.xboard_mode && search_modes.searching_ponder && !search_modes.analysis_mode && game_progress.hint_text[0] &&
         std::strcmp(game_progress.hint_text, "none") != 0;
}

// Appends the moves of the line from ply `first` to pathl, making each; returns the move number.
int AppendMoves(SearchBlock* block, TextBuilder& out, const PrincipalVariation* pv, Color side, int first,
                int move_number, bool numbers) {
  // Odd plies belong to the root side, even ones to its opponent. The number before ply 1 is left
  // to the caller, which also has to write the dots when Black starts.
  for (int i = first; i <= pv->pathl; i++) {
    const Color mover = (i & 1) ? side : side ^ 1;
    if (numbers && mover == white && i > 1) out.Add(" %d.", move_number);
    out.Add(" %s", FormatMoveText(block, pv->line_moves[i], i, mover));
    ApplyMove(block, i, pv->line_moves[i], mover);
    if (mover == black) move_number++;
  }
  return move_number;
}

void TakeBackMoves(SearchBlock* block, const PrincipalVariation* pv, Color side) {
  for (int i = pv->pathl; i >= 1; i--) RetractMove(block, i, pv->line_moves[i], (i & 1) ? side : side ^ 1);
}

}  // namespace

const char* FormatVariation(SearchBlock* block, Color side, const PrincipalVariation* pv) {
  // The result lives in one static buffer, so the next call overwrites it and callers must use or
  // copy it first.
  static char text[kVariationTextRoom];
  TextBuilder out{text, kVariationTextRoom};
  text[0] = 0;
  const bool numbers = MoveNumbersOn();
  if (numbers) {
    out.Add(" %d.", game_progress.current_move_number);
    if (side == black) out.Add(" ...");
  }
  AppendMoves(block, out, pv, side, 1, game_progress.current_move_number, numbers);
  TakeBackMoves(block, pv, side);
  return text;
}

void ShowVariation(SearchBlock* block, SearchReportKind kind, Color side, uint32_t time, int value,
                   PrincipalVariation* pv) {
  if (!iterate.pv_output_on && block->stats.node_count > static_cast<uint64_t>(search_limits.noise_nodes))
    iterate.pv_output_on = 1;
  int unsplit = 0;
  for (int i = 0; i < root_candidate_count; i++)
    if ((root_candidates[i].candidate_flags & RootNoSplit) && !(root_candidates[i].candidate_flags & RootTaken))
      unsplit++;
  const uint32_t mask = kind == ReportIteration ? MessageVariation : MessageChanges;

  char text[kVariationTextRoom];
  text[0] = 0;
  TextBuilder out{text, kVariationTextRoom};
  const bool numbers = MoveNumbersOn();
  if (numbers) {
    out.Add(" %d.", game_progress.current_move_number);
    if (side == black) out.Add(" ...");
  }
  int move_number = AppendMoves(block, out, pv, side, 1, game_progress.current_move_number, numbers);
  if (pv->path_origin == 1) {
    // A line that ended on a table hit is continued with stored moves. The probe's result is
    // ignored and just the move it leaves in table_move is used, once VerifyStoredMove accepts it
    // for the position now on the board. pathl grows with each move made, so that TakeBackMoves
    // undoes the extension too.
    for (int i = pv->pathl + 1; i < kMaxPly; i++) {
      const Color mover = (i & 1) ? side : side ^ 1;
      int alpha = -InfiniteScore;
      ProbeTranspositionTable(block, i, 0, mover, alpha, InfiniteScore);
      const MoveWord move = block->plies.table_move[i];
      if (!move || !VerifyStoredMove(block, i, mover, move)) break;
      bool repeated = false;
      // Stored moves can lead round in a circle, so the extension stops at a move word that the
      // line already holds.
      for (int j = 1; j < i; j++)
        if (pv->line_moves[j] == move) repeated = true;
      if (repeated) break;
      pv->line_moves[i] = move;
      pv->pathl = static_cast<uint8_t>(i);
      if (numbers && mover == white) out.Add(" %d.", move_number);
      out.Add(" %s", FormatMoveText(block, move, i, mover));
      ApplyMove(block, i, move, mover);
      if (mover == black) move_number++;
    }
    out.Add(" <HT>");
  } else if (pv->path_origin == 2) {
    out.Add(" <EGTB>");
  }
  // Copied before the split note and before the early return, so last_pv_text is current even
  // while output is off.
  std::snprintf(last_pv_text, sizeof last_pv_text, "%s", text);
  if (unsplit > 1 && thread_limit > 1) out.Add(" (s=%d)", unsplit);

  if (!iterate.pv_output_on) {
    TakeBackMoves(block, pv, side);
    return;
  }
  // Held until the whole report is out, so that the wrapped pieces and the published line do not
  // mix with the output of other threads that take this lock.
  AcquireSpinLock(output_lock);
  EmitText(mask, "               ");
  EmitText(mask, kind == ReportNewBest ? "%2i   %s%s   " : "%2i-> %s%s   ", iterate.iteration, FormatTimeColumn(time),
           FormatScoreColumn(value, side));
  const char* rest = text[0] ? text + 1 : text;
  // At width 80 the limit is 34. The break goes at the first blank at or after it, so a piece can
  // run over by the rest of a word, and a tail without a blank is printed whole.
  const int limit = text_width - 46 > 0 ? text_width - 46 : 1;
  char piece[kVariationTextRoom];
  while (static_cast<int>(std::strlen(rest)) > limit) {
    const char* blank = std::strchr(rest + limit, ' ');
    if (!blank) break;
    const size_t n = static_cast<size_t>(blank - rest);
    std::memcpy(piece, rest, n);
    piece[n] = 0;
    EmitText(mask, "%s\n", piece);
    EmitText(mask, "                                    ");
    rest = blank + 1;
  }
  EmitText(mask, "%s\n", rest);
  PublishSearchInfo(kind, side, iterate.iteration, move_budget.search_checked_at - move_budget.search_started_at,
                    value, block->stats.node_count, static_cast<int>(block->stats.tb_hit_count), last_pv_text);
  ReleaseSpinLock(output_lock);
  TakeBackMoves(block, pv, side);
}

void PublishSearchInfo(SearchReportKind kind, Color side, int depth, uint32_t time, int value, uint64_t nodes,
                       int egtb, const char* text) {
  if (search_modes.searching_for_ponder_move) return;
  // Time is in centiseconds: 250000 nodes in 50 give 500000 a second. A zero time would divide by
  // zero, so the plain node count stands in.
  const uint64_t nps = time ? nodes * 100 / time : nodes;
  char prefix[96];
  if (tell_title[0]) {
    if (tell_channel) std::snprintf(prefix, sizeof prefix, "tell %d (%s) ", tell_channel, tell_title);
    else std::snprintf(prefix, sizeof prefix, "%s", (kibitz_level & 0x10) ? "whisper" : "kibitz");
  } else if (tell_channel) {
    std::snprintf(prefix, sizeof prefix, "tell %d", tell_channel);
  } else {
    std::snprintf(prefix, sizeof prefix, "%s", (kibitz_level & 0x10) ? "whisper" : "kibitz");
  }
  const int level = kibitz_level & 15;
  const bool small = nodes <= 5000;
  const char* star = search_modes.ics_mode ? "*" : "";
  auto line = [&](const char* format, auto... args) {
    std::printf("%s", star);
    std::printf(format, args...);
  };
  switch (kind) {
    case ReportMate:
      if (level >= 1) {
        if (value > 0) line("%s mate in %d moves.\n\n", prefix, value);
        else line("%s mated in %d moves.\n\n", prefix, -value);
      }
      break;
    case ReportMoveSummary:
      if (level >= 2) {
        line("%s ply=%d; eval=%s; nps=%s; time=%s; egtb=%d\n", prefix, depth, FormatScoreSigned(value, side),
             FormatCount(static_cast<uint32_t>(nps)), FormatTimeCompact(time), egtb);
        if (level >= 3) line("%s %s\n", prefix, text);
      }
      break;
    case ReportVariationText:
      if (level >= 3 && !small) line("%s %s\n", prefix, text);
      break;
    case ReportPlainText:
      if (level >= 4) line("%s %s\n", prefix, text);
      break;
    case ReportIteration:
      if (level >= 5 && !small) {
        line("%s d%d-> %s/s %s %s %s ", prefix, depth, FormatCount(static_cast<uint32_t>(nps)), FormatTimeCompact(time),
             FormatScoreSigned(value, side), text);
        if (egtb) std::printf("egtb=%d", egtb);
        std::printf("\n");
      }
      break;
    case ReportNewBest:
      if (level >= 6 && !small)
        line(side ? "%s d%d+ %s/s %s >(%s) %s <re-searching>\n" : "%s d%d+ %s/s %s <(%s) %s <re-searching>\n", prefix,
             depth, FormatCount(static_cast<uint32_t>(nps)), FormatTimeCompact(time), FormatScoreSigned(value, side),
             text);
      break;
  }
  // Goes out whatever the kibitz level is, as long as posting is on; a mate report is left out
  // because its value counts moves and is not a score.
  if (search_modes.post_enabled && kind != ReportMate) {
    const bool book = std::strstr(text, "book") != nullptr;
    const char* shown = book ? text + (std::strlen(text) > 10 ? 10 : std::strlen(text)) : text;
    char with_expected[kVariationTextRoom + 64];
    if (!book && PonderingOnAnExpectedMove()) {
      PutExpectedMoveFirst(with_expected, sizeof with_expected, side, text);
      shown = with_expected;
    }
    // The interface reads the score from the engine's own point of view.
    const int score = search_modes.xboard_mode ? InterfaceScore(value) : value;
    std::printf("\t%2d  %5d %7d %6" PRIu64 " %s\n", depth, score, static_cast<int>(time), nodes, shown);
  }
  std::fflush(stdout);
}

// The call with first 1 prints the main status line, then calls itself for each worker with the
// ply after the split; such a call shows one ply.
void ShowSearchProgress(SearchBlock* block, int first, int indent, int last) {
  char text[2048];
  TextBuilder out{text, sizeof text};
  text[0] = 0;
  if (first == 1) {
    int open = 0;
    for (int i = 0; i < root_candidate_count; i++)
      if (!(root_candidates[i].candidate_flags & RootTaken)) open++;
    out.Add("%d:%d/%d  ", 1, open, root_candidate_count);
  } else {
    // The tag is 6 characters wide, so an indent of 40 gives 34 blanks and the counts start 40
    // characters in.
    out.Add("%*s[p%2d] ", indent - 6 > 0 ? indent - 6 : 0, "", block->split.owner_thread);
  }
  int worker_indent = 0;
  int shown = 0;
  for (int i = first > 2 ? first : 2; i <= last && i < kMaxPly; i++) {
    int live = 0;
    // The moves of ply i fill move_pool from the end of ply i - 1 up to their own end. A zero
    // entry counts as used up, so 3:12/30 means 12 of 30 moves are left at ply 3.
    const int start = block->moves.move_list_end[i - 1], end = block->moves.move_list_end[i];
    for (int k = start; k < end; k++)
      if (block->moves.move_pool[k]) live++;
    out.Add("%d:%d/%d  ", i, live, end - start);
    if (++shown % 8 == 0) out.Add("\n");
    if (block->split.worker_count > 1 && i == block->split.split_ply) {
      worker_indent = out.length;
      break;
    }
    if (first > 1) break;
  }
  PrintDirect("%s\n", text);
  if (first == 1 && block->split.worker_count > 0) {
    for (int t = 0; t < thread_limit && t < kMaxThreads; t++)
      if (block->split.worker_blocks[t]) ShowSearchProgress(block->split.worker_blocks[t], block->split.split_ply + 1, worker_indent, last);
  }
}
