/*
 * Picks a move for the root position out of the opening books, leaves it in
 * block->lines.variations[1], and runs the commands that tune the pick. ChooseBookMove looks the
 * root moves up in the start book and the main book, gathers the hits in candidates, then screens,
 * weighs, sorts and cuts that array in place. What remains is played at once, searched, drawn at
 * random by weight, or, for a ponder move in tournament mode, kept out of the search. The stages
 * share static arrays and cluster_buffer, so they must run in this order and one consult at a
 * time.
 */
#include "book/choose.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "book/book.h"
#include "book/book_files.h"
#include "book/book_format.h"
#include "eval/evaluate.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/movetext.h"
#include "search/report.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/time.h"

// Offset of the main-book cluster read by the latest consult; it is set before the candidates are
// known, so it changes even when that consult ends without a move.
int64_t last_book_cluster = 0;
// Entry key of the book move last given as the answer. A search among non-book moves leaves it as
// it was.
uint64_t last_book_key = 0;
// Candidates found before screening and cutting, so it can be larger than the number of moves
// really considered.
int last_book_choices = 0;
// A pointer, so that another clock can be put in; DrawAtRandom uses it to decide how many random
// numbers to skip.
uint32_t (*book_choice_clock)() = GetCentiseconds;

namespace {

// Beyond this many engine moves since the last book move the book is not asked.
constexpr int kBookMoveHorizon = 6;
constexpr int kEvalWindow = 99999;
// Start value for a minimum, negated for a maximum. When no candidate takes part, the minimum
// stays above the maximum, which the weighing reads as "no range".
constexpr int kNoRange = 999999;
constexpr int kLearnRejectBelow = -80;  // hundredths of a pawn: "?" at or below
constexpr int kLearnBangFrom = 100;     // "!" at or above
constexpr float kWeightScale = 1000.0f;
constexpr float kBangBonus = 8000.0f, kPlayableBonus = 4000.0f;
// Evaluation spreads below this are divided by it instead, so that a few hundredths between moves
// do not count as a full-scale difference.
constexpr int kNarrowestEvalRange = 50;
// Keeps the divisor 100 - percent at 1 or more.
constexpr int kHighestPercentSum = 99;
constexpr float kNoWeightTotal = 1000.0f;
constexpr float kWeightEpsilon = 0.0001f;
constexpr int kBookSearchFloor = -50;  // a book search below it hands over to a normal search
constexpr int kRandomSkipModulus = 13;
// A learned value is kept within this many hundredths, so that no damaged value overflows.
constexpr float kLearnBound = 1.0e7f;
// "bookw" weights stay within this, so that no weight or square of one overflows the draw.
constexpr double kBookWeightLimit = 1000.0;
constexpr int kAnnotationMarkCount = 5;

// One root move found in the books. flags joins the marks of both books; learn and positional_eval
// are from the view of the side to move; play_weight is the start book's percentage, 0 when it
// gives none; entry_key becomes last_book_key if the move is chosen.
struct BookCandidate {
  MoveWord move;
  uint32_t flags;
  int played_count;
  int learn;
  int positional_eval;
  int play_weight;
  uint64_t entry_key;
  float choice_weight;
};

// Marks in their order of precedence, with their texts in the tables and the draw's line.
struct AnnotationMark {
  uint32_t bit;
  const char* text;
  // Two characters wide for each mark, so that the table columns stay aligned.
  const char* column;
};
constexpr AnnotationMark kAnnotationMarks[kAnnotationMarkCount] = {
    {BookMarkBlunder, "??", "??"}, {BookMarkMistake, "?", "? "}, {BookMarkEqual, "=", "= "},
    {BookMarkGood, "!", "! "},     {BookMarkBrilliant, "!!", "!!"},
};

constexpr uint32_t kBangs = BookMarkGood | BookMarkBrilliant;
constexpr uint32_t kQuestions = BookMarkBlunder | BookMarkMistake;

// Copies of the start book's entries: cluster_buffer is loaded again for the main book, so
// pointers into it would not last.
BookEntry start_matches[kClusterEntryLimit];
BookCandidate candidates[kBookCandidateLimit];

bool Has(uint32_t flags, uint32_t bits) { return (flags & bits) != 0; }
uint32_t WonBit(Color side) { return side == white ? BookWhiteWon : BookBlackWon; }

// The learned value in hundredths of a pawn from side's view; a value that is no number is 0.
int LearnHundredths(float learn_value, Color side) {
  // NaN and infinities must go before the clamp and the rounding, since clamping NaN does not give
  // a usable number.
  if (!std::isfinite(learn_value)) return 0;
  const float hundredths = std::clamp(learn_value * 100.0f, -kLearnBound, kLearnBound);
  const int learn = static_cast<int>(std::lround(hundredths));
  // Stored values are from white's view: 0.80 gives 80 when white is to move and -80 when black
  // is.
  return side == white ? learn : -learn;
}

// Multiplies in 64 bits before dividing, and rounds down: 3 of 8 gives 37. A total of 0 is taken
// as 1, so an empty count gives 0 instead of a division by zero.
int Percent(int count, int64_t total) { return static_cast<int>(int64_t{count} * 100 / std::max<int64_t>(total, 1)); }

// The first mark in table order wins, so a move with both "?" and "!" shows "?"; unmarked moves
// get two blanks.
const char* MarkColumn(uint32_t flags) {
  for (const AnnotationMark& mark : kAnnotationMarks)
    if (Has(flags, mark.bit)) return mark.column;
  return "  ";
}

// Makes each root move at ply 1 in turn and hands it over with its book key; false (the move
// taken back) as soon as one leads to a draw by rule.
template <typename Visit>
bool VisitRootMoves(SearchBlock* block, Color side, Visit visit) {
  // The entry key needs the position keys before and after the move, so the first is taken while
  // the board is still untouched.
  const uint64_t before = block->position.hash_key;
  for (int i = 0; i < root_candidate_count; ++i) {
    const MoveWord move = root_candidates[i].candidate_move;
    ApplyMove(block, 1, move, side);
    if (TestRuleDraw(block, side)) {
      RetractMove(block, 1, move, side);
      return false;
    }
    // The visitor runs with the move made on the board, and must leave the board as it found it,
    // because the same move is taken back right after.
    visit(move, BookEntryKey(before, block->position.hash_key, side));
    RetractMove(block, 1, move, side);
  }
  return true;
}

// Prints the first count candidates; head must open the brace that is closed here. The moves are
// formatted at ply 1, so none of them may be on the board.
void PrintMoveList(SearchBlock* block, Color side, const char* head, int count) {
  EmitText(MessageGeneral, "%s", head);
  for (int i = 0; i < count; ++i)
    EmitText(MessageGeneral, "%s%s", i ? ", " : "", FormatMoveText(block, candidates[i].move, 1, side));
  EmitText(MessageGeneral, "}\n");
}

// Leaves the row open: both tables share this front part and then add their own columns and the
// line end.
void PrintCandidateRow(SearchBlock* block, Color side, const BookCandidate& c, int64_t total_played) {
  EmitText(MessageGeneral, "%6s%s   %6d  %3d%s", FormatMoveText(block, c.move, 1, side), MarkColumn(c.flags),
           c.played_count, Percent(c.played_count, total_played), FormatScoreColumn(c.positional_eval, side));
}

void PrintFirstTable(SearchBlock* block, Color side, int count, int64_t total_played) {
  EmitText(MessageGeneral, "  after screening, the following moves can be played\n");
  EmitText(MessageGeneral, "  move     played    %%  score    learn    sortv   P%%  P\n");
  for (int i = 0; i < count; ++i) {
    const BookCandidate& c = candidates[i];
    PrintCandidateRow(block, side, c, total_played);
    // The Y/N column is for the reader alone; the selection does not use it. Here a start-book
    // weight or a "!" also counts as playable, while the second table asks only for an accepted
    // mark or a win for the side.
    const bool playable = !Has(c.flags, reject_mask) && (Has(c.flags, accept_mask) || c.play_weight != 0 ||
                                                         Has(c.flags, kBangs) || Has(c.flags, WonBit(side)));
    EmitText(MessageGeneral, "%9.2f %9.1f %3d  %s\n", c.learn / 100.0, c.choice_weight, c.play_weight,
             playable ? "Y" : "N");
  }
}

void PrintSecondTable(SearchBlock* block, Color side, int count, int64_t total_played) {
  EmitText(MessageGeneral, "  move     played    %%  score     sortv  P%%  P\n");
  for (int i = 0; i < count; ++i) {
    const BookCandidate& c = candidates[i];
    PrintCandidateRow(block, side, c, total_played);
    const bool playable = !Has(c.flags, reject_mask) && (Has(c.flags, accept_mask) || Has(c.flags, WonBit(side)));
    EmitText(MessageGeneral, " %9.1f %3d  %s\n", c.choice_weight, c.play_weight, playable ? "Y" : "N");
  }
}

// Screening: weak moves get "?", good and weighted ones "!".
void ScreenCandidates(int count, Color side, int maxp) {
  // With a most-played count of 250 the floor is 25, so a move played 24 times is marked "?". If
  // no candidate sets maxp, the floor is far below zero and rejects nothing.
  const int floor = maxp / 10;
  for (int i = 0; i < count; ++i) {
    BookCandidate& c = candidates[i];
    // Only open moves can be marked down here: a start-book percentage or a "!" from the book
    // overrides the learned value, the missing win and the low count.
    const bool open = c.play_weight == 0 && !Has(c.flags, kBangs);
    if (open && c.learn <= kLearnRejectBelow) c.flags |= BookMarkMistake;
    if (open && !Has(c.flags, WonBit(side))) c.flags |= BookMarkMistake;
    if (open && random_choice && c.played_count < floor) c.flags |= BookMarkMistake;
    // Must follow the "?" rules above, so that a move just marked down, for example for too few
    // games, is not raised again by a good learned value.
    if (c.learn >= kLearnBangFrom && !Has(c.flags, kQuestions)) c.flags |= BookMarkGood;
    if (c.play_weight != 0) c.flags |= BookMarkGood;
  }
}

// Gives each candidate 1 plus up to about 1000 for each of popularity, learning and evaluation,
// scaled by the "bookw" weights. The lowest and highest values are found first because the last
// two terms place a move within the range of the candidates.
void WeighCandidates(int count, int maxp) {
  int lmin = kNoRange, lmax = -kNoRange, emin = kNoRange, emax = -kNoRange;
  bool any_bang = false;
  for (int i = 0; i < count; ++i) {
    const BookCandidate& c = candidates[i];
    any_bang = any_bang || Has(c.flags, kBangs);
    // Moves marked "?" do not stretch the ranges, so one very bad move cannot squeeze the
    // differences between the playable ones. They still get a weight below.
    if (Has(c.flags, BookMarkMistake)) continue;
    lmin = std::min(lmin, c.learn);
    lmax = std::max(lmax, c.learn);
    emin = std::min(emin, c.positional_eval);
    emax = std::max(emax, c.positional_eval);
  }
  for (int i = 0; i < count; ++i) {
    BookCandidate& c = candidates[i];
    // Adding 1 to maxp avoids a division by zero when no game was counted. With 50 games, maxp 99
    // and a frequency weight of 1, this gives 1 + 50 / 100 * 1000 = 501.
    float weight = 1.0f + static_cast<float>(c.played_count) / static_cast<float>(maxp + 1) * kWeightScale * frequency_weight;
    // Equal values, or no value at all, skip the term, which also keeps the divisor above zero.
    if (lmin < lmax)
      weight += static_cast<float>(c.learn - lmin) / static_cast<float>(lmax - lmin) * kWeightScale * learning_weight;
    // With a spread of 10 and an evaluation weight of 0.5 the best move gains 10 / 50 * 1000 * 0.5
    // = 100, not the full 500.
    if (emin < emax)
      weight += static_cast<float>(c.positional_eval - emin) /
                static_cast<float>(std::max(kNarrowestEvalRange, emax - emin)) * kWeightScale * evaluation_weight;
    // Once any move has a "!", the bonuses form tiers: "!" without "?" gains 12000, an unmarked
    // move 4000, a plain "?" nothing. With the weights of normal mode the other terms stay well
    // below these steps, so they only order moves inside a tier.
    if (any_bang) {
      if (Has(c.flags, kBangs)) weight += kBangBonus;
      if (!Has(c.flags, kQuestions)) weight += kPlayableBonus;
    }
    c.choice_weight = weight;
  }
}

// Keeps the candidates that pass keep, in their order; returns how many.
template <typename Keep>
int KeepCandidates(int count, Keep keep) {
  // Works in place: kept never runs ahead of i, so no candidate is overwritten before it has been
  // read. The sorted order survives, and what lies beyond the returned count is stale.
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (keep(candidates[i])) candidates[kept++] = candidates[i];
  return kept;
}

// The selection rules in order; the first that selects a candidate decides.
int SelectCandidates(int count, bool for_ponder, bool* bang) {
  *bang = false;
  // A ponder consult takes all that is left and never reports a bang.
  if (for_ponder) return count;
  // Tries "!!", then "!", then "=", each only if the accept mask allows it. bang is set for the
  // first two, which lets the caller play the top move without a search.
  if (Has(accept_mask, BookMarkBrilliant) && std::any_of(candidates, candidates + count, [](const BookCandidate& c) {
        return Has(c.flags, BookMarkBrilliant);
      })) {
    *bang = true;
    return KeepCandidates(count, [](const BookCandidate& c) { return Has(c.flags, BookMarkBrilliant); });
  }
  if (Has(accept_mask, BookMarkGood) &&
      std::any_of(candidates, candidates + count, [](const BookCandidate& c) { return Has(c.flags, BookMarkGood); })) {
    *bang = true;
    return KeepCandidates(count, [](const BookCandidate& c) { return Has(c.flags, BookMarkGood); });
  }
  if (Has(accept_mask, BookMarkEqual) &&
      std::any_of(candidates, candidates + count, [](const BookCandidate& c) { return Has(c.flags, BookMarkEqual); }))
    return KeepCandidates(count, [](const BookCandidate& c) { return Has(c.flags, BookMarkEqual); });
  // Last come the remaining accepted flags. If no candidate has one, all of them stay, so a count
  // above zero never turns into zero here.
  if (std::any_of(candidates, candidates + count, [](const BookCandidate& c) { return Has(c.flags, accept_mask); }))
    return KeepCandidates(count, [](const BookCandidate& c) { return Has(c.flags, accept_mask); });
  return count;
}

// Start-book moves get shares of the total by their percentages.
void SpreadStartBookWeights(int considered) {
  // Moves with percentages are sized against the total weight of those without. With 60 and 30 and
  // no others, the total falls back to 1000 and the divisor is 100 - 90 = 10, giving 6000 and
  // 3000, a 2 to 1 draw. Without percentages nothing changes.
  float total = 0;
  int percent = 0;
  for (int i = 0; i < considered; ++i) {
    if (candidates[i].play_weight == 0) total += candidates[i].choice_weight;
    percent += candidates[i].play_weight;
  }
  if (std::fabs(total) < kWeightEpsilon) total = kNoWeightTotal;
  percent = std::min(kHighestPercentSum, percent);
  for (int i = 0; i < considered; ++i)
    if (candidates[i].play_weight != 0)
      candidates[i].choice_weight = total * static_cast<float>(candidates[i].play_weight) / static_cast<float>(100 - percent);
}

// Answers with a one-move line and no search. The caller must make sure the candidate is a real
// one.
int PlayAtOnce(SearchBlock* block, const BookCandidate& c) {
  PrincipalVariation& line = block->lines.variations[1];
  line.line_moves[1] = c.move;
  line.pathl = 1;
  line.path_iteration = 0;
  last_book_key = c.entry_key;
  return 1;
}

// The search's line becomes the book's answer.
void AdoptSearchLine(SearchBlock* block) { block->lines.variations[1] = block->lines.variations[0]; }

// Replaces the root move list with the considered moves, so the search chooses only among them.
// Returns 1 with the line adopted, or 0 when even the best one scores too low.
int SearchAmongBookMoves(SearchBlock* block, Color side, int considered) {
  root_candidate_count = considered;
  for (int i = 0; i < considered; ++i) root_candidates[i] = RootCandidate{0, candidates[i].move, 0};
  prior_pv.path_iteration = 0;
  book_search_active = 1;
  const int value = RunIterations(side, kSearchForMove, true);
  book_search_active = 0;
  // A stop the search's own clock made ends only this search; one that input asked for holds.
  if (!stop_from_input) stop_search = 0;
  // At -51 the book is given up and the caller gets 0, as if it had no move; at -50 the move is
  // still accepted.
  if (value < kBookSearchFloor) {
    prior_pv.path_iteration = 0;
    return 0;
  }
  AdoptSearchLine(block);
  const MoveWord chosen = block->lines.variations[1].line_moves[1];
  // The search returns only a move, so its entry key is found again among the candidates.
  for (int i = 0; i < considered; ++i)
    if (candidates[i].move == chosen) last_book_key = candidates[i].entry_key;
  return 1;
}

// Builds the root list afresh and removes the considered book moves, so that the search sees only
// what the book does not cover. Survivors are moved down in place and keep their order.
int SearchOutsideBook(SearchBlock* block, Color side, int considered) {
  PrepareRootCandidates(side);
  int left = 0;
  for (int i = 0; i < root_candidate_count; ++i) {
    const MoveWord move = root_candidates[i].candidate_move;
    if (std::none_of(candidates, candidates + considered, [&](const BookCandidate& c) { return c.move == move; }))
      root_candidates[left++] = root_candidates[i];
  }
  root_candidate_count = left;
  EmitText(MessageGeneral, "               moves considered {only non-book moves}\n");
  // With one move or none left there is nothing to compare, so the first book candidate is
  // answered instead.
  if (left <= 1) return PlayAtOnce(block, candidates[0]);
  prior_pv.path_iteration = 0;
  book_search_active = 1;
  RunIterations(side, kSearchForMove, true);
  book_search_active = 0;
  AdoptSearchLine(block);
  return 1;
}

// Draws one of the considered moves, each with a chance in proportion to its weight, then adds a
// book reply where one is wanted and prints the line.
int DrawAtRandom(SearchBlock* block, Color side, int considered, int64_t total_played) {
  uint32_t r = DrawRandom();
  // Whole seconds modulo 13 set how many numbers are thrown away: a clock of 123456 centiseconds
  // is 1234 seconds, so 12 are skipped.
  const uint32_t skips = (book_choice_clock() / 100) % kRandomSkipModulus;
  for (uint32_t i = 0; i < skips; ++i) r = DrawRandom();
  // The sort puts start-book moves first, so the first candidate tells for all. Their percentages
  // are used as they stand; other weights are squared, which favours the stronger moves: 300
  // against 100 becomes 90000 against 10000, or 9 to 1.
  const bool weighted = candidates[0].play_weight != 0;
  double weights[kBookCandidateLimit];
  int64_t total = 0;
  for (int i = 0; i < considered; ++i) {
    const double w = candidates[i].choice_weight;
    weights[i] = weighted ? w : w * w;
    total = std::llround(static_cast<double>(total) + weights[i]);
  }
  if (total < 1) total = 1;
  const int32_t drawn = static_cast<int32_t>(r);
  // The magnitude of the most negative number stays negative: the first candidate is drawn.
  const int64_t magnitude = drawn == INT32_MIN ? int64_t{drawn} : std::llabs(drawn);
  int64_t x = magnitude % total;
  // A total beyond one number's reach takes a second draw, so that every weight keeps its share.
  if (total > INT32_MAX) x = static_cast<int64_t>(((uint64_t{DrawRandom()} << 32) | r) % static_cast<uint64_t>(total));
  // Rounding can leave x at zero or above after the last subtraction, in which case the last
  // candidate is taken.
  int pick = considered - 1;
  for (int i = 0; i < considered; ++i) {
    // Walks through the weights until x falls below zero. With 90000 and 10000, x = 89999 picks
    // the first move; x = 95000 leaves 5000 and picks the second.
    x = std::llround(static_cast<double>(x) - weights[i]);
    if (x < 0) {
      pick = i;
      break;
    }
  }
  const BookCandidate chosen = candidates[pick];
  PrincipalVariation& line = block->lines.variations[1];
  line.line_moves[1] = chosen.move;
  line.pathl = 1;
  line.path_iteration = 0;
  // The reply has to be looked up with the chosen move on the board. This loads cluster_buffer
  // again, which does no harm because the candidates hold their own copies of what they need.
  if (!tournament_mode) {
    ApplyMove(block, 1, chosen.move, side);
    const MoveWord reply = FindBookReply(block, side ^ 1);
    RetractMove(block, 1, chosen.move, side);
    if (reply) {
      line.line_moves[2] = reply;
      line.pathl = 2;
    }
  }
  last_book_key = chosen.entry_key;

  EmitText(MessageGeneral, "               book   0.0s    %3d%%   ", Percent(chosen.played_count, total_played));
  EmitText(MessageGeneral, " %s", FormatMoveText(block, chosen.move, 1, side));
  // Prints at most one mark, the first in table order, and only if the accept mask includes it.
  const uint32_t shown = chosen.flags & accept_mask;
  for (const AnnotationMark& mark : kAnnotationMarks)
    if (Has(shown, mark.bit)) {
      EmitText(MessageGeneral, "%s", mark.text);
      break;
    }
  if (line.pathl == 2) {
    // The reply can be put into notation only in the position after the first move, so that move
    // is made again for a moment.
    ApplyMove(block, 1, chosen.move, side);
    EmitText(MessageGeneral, " %s", FormatMoveText(block, line.line_moves[2], 2, side ^ 1));
    RetractMove(block, 1, chosen.move, side);
  }
  EmitText(MessageGeneral, "\n");
  return 1;
}

// A word typed for the full word: equal to it or a prefix of it.
bool Abbreviates(const char* full, const char* typed) {
  // "b" and "book" match "book", but "books" does not, because the comparison covers all the typed
  // characters. An empty word matches nothing.
  return typed[0] && std::strncmp(full, typed, std::strlen(typed)) == 0;
}

bool WordIs(int word_count, const char* const* words, int index, const char* word) {
  return word_count > index && std::strcmp(words[index], word) == 0;
}

}  // namespace

// A doubled sign counts as one mark and its second character is skipped: "!!" gives only
// BookMarkBrilliant, while "!?" gives both BookMarkGood and BookMarkMistake. Other characters are
// ignored.
uint32_t ParseAnnotationFlags(const char* text) {
  uint32_t flags = 0;
  for (const char* c = text; *c; ++c) {
    if (*c == '?') {
      flags |= c[1] == '?' ? BookMarkBlunder : BookMarkMistake;
      if (c[1] == '?') ++c;
    } else if (*c == '!') {
      flags |= c[1] == '!' ? BookMarkBrilliant : BookMarkGood;
      if (c[1] == '!') ++c;
    } else if (*c == '=') {
      flags |= BookMarkEqual;
    }
  }
  return flags;
}

// Looks for the most played main-book move at ply 2, with the first move already made on the board
// and side to move. Returns 0 if the book is closed or holds no move here. It overwrites
// cluster_buffer, so the caller must be finished with that.
MoveWord FindBookReply(SearchBlock* block, Color side) {
  if (!main_book) return 0;
  const BookClusterPlace place = LoadBookCluster(main_book, block->position.hash_key, cluster_buffer);
  if (place.offset == 0 || place.count == 0) return 0;
  MoveWord moves[kMaxMovesPerPosition];
  MoveWord* end = CollectQuietMoves(block, 2, side, CollectCaptures(block, 2, side, moves));
  const uint64_t before = block->position.hash_key;
  MoveWord best = 0;
  // Starting at -1 lets an entry with a count of 0 be chosen. On equal counts the move generated
  // first stays.
  int best_count = -1;
  for (MoveWord* m = moves; m < end; ++m) {
    ApplyMove(block, 2, *m, side);
    const BookEntry* entry = FindBookEntry(cluster_buffer, place.count, BookEntryKey(before, block->position.hash_key, side));
    if (entry && EntryCount(*entry) > best_count) {
      best_count = EntryCount(*entry);
      best = *m;
    }
    RetractMove(block, 2, *m, side);
  }
  return best;
}

// Returns 1 with the answer in variations[1], or 0 when the caller must find a move without the
// book. root_list_ready says that the root candidates already belong to this position; otherwise
// they are prepared here.
int ChooseBookMove(SearchBlock* block, Color side, bool root_list_ready, const BookConsult& consult) {
  if (consult.engine_moves_since_book > kBookMoveHorizon) return 0;
  if (!root_list_ready) PrepareRootCandidates(side);
  const bool for_ponder = consult.searching_for_ponder_move;
  const uint64_t position_key = block->position.hash_key;

  int match_count = 0;
  if (start_book) {
    const BookClusterPlace place = LoadBookCluster(start_book, position_key, cluster_buffer);
    // A root move that draws by rule ends the whole consult, not just that move, and the same
    // holds for the main-book pass below.
    if (place.offset != 0 && !VisitRootMoves(block, side, [&](MoveWord, uint64_t key) {
          if (const BookEntry* entry = FindBookEntry(cluster_buffer, place.count, key))
            start_matches[match_count++] = *entry;
        }))
      return 0;
  }

  // The start book cannot answer alone: without an open main book the consult ends even if the
  // start book had matches.
  if (!main_book) return 0;
  const BookClusterPlace place = LoadBookCluster(main_book, position_key, cluster_buffer);
  last_book_cluster = place.offset;
  int entry_count = place.count;
  if (entry_count == 0 && match_count == 0) return 0;
  // Adds start-book moves that the main book lacks to its cluster, up to the buffer's limit, so
  // that the pass below sees both books as one list.
  for (int i = 0; i < match_count && entry_count < kClusterEntryLimit; ++i) {
    if (FindBookEntry(cluster_buffer, entry_count, start_matches[i].entry_key)) continue;
    BookEntry added = start_matches[i];
    // In the start book the count bits hold a percentage; they are cleared so that it is not taken
    // for a number of games. The real percentage is read from start_matches later.
    added.status_word &= ~kStatusCountMask;
    cluster_buffer[entry_count++] = added;
  }

  int count = 0;
  int64_t total_played = 0;
  const bool no_draw = VisitRootMoves(block, side, [&](MoveWord move, uint64_t key) {
    const BookEntry* entry = FindBookEntry(cluster_buffer, entry_count, key);
    // At the limit further moves are passed over, but the walk goes on, so a later draw by rule
    // still ends the consult.
    if (!entry || count == kBookCandidateLimit) return;
    BookCandidate& c = candidates[count++];
    c.move = move;
    c.entry_key = key;
    c.flags = EntryFlags(*entry);
    c.play_weight = 0;
    if (const BookEntry* start = FindBookEntry(start_matches, match_count, key)) {
      c.flags |= EntryFlags(*start);
      c.play_weight = EntryCount(*start);
    }
    // A ponder consult counts each move once more, so a move without recorded games still shows up
    // in the percentages.
    c.played_count = EntryCount(*entry) + (for_ponder ? 1 : 0);
    c.learn = LearnHundredths(entry->learn_value, side);
    block->plies.current_move[1] = move;
    // Material is taken off, so the ranking uses only the positional part and a gambit is not
    // marked down for the pawn it gives.
    c.positional_eval = ScorePosition(block, 2, side, -kEvalWindow, kEvalWindow) - MaterialOf(block, side);
    c.choice_weight = 0;
    total_played += c.played_count;
  });
  if (!no_draw || count == 0) return 0;
  last_book_choices = count;

  // The most-played count ignores moves the books already mark "?". It must be taken before
  // screening, which adds marks based on it.
  int maxp = -kNoRange;
  for (int i = 0; i < count; ++i)
    if (!Has(candidates[i].flags, BookMarkMistake)) maxp = std::max(maxp, candidates[i].played_count);
  ScreenCandidates(count, side, maxp);
  WeighCandidates(count, maxp);
  // Start-book percentages rank first and the computed weight decides among equals; being stable,
  // the sort keeps ties in root-list order.
  std::stable_sort(candidates, candidates + count, [](const BookCandidate& a, const BookCandidate& b) {
    if (a.play_weight != b.play_weight) return a.play_weight > b.play_weight;
    return a.choice_weight > b.choice_weight;
  });
  if (show_candidates) PrintFirstTable(block, side, count, total_played);

  const bool weighted = std::any_of(candidates, candidates + count, [](const BookCandidate& c) { return c.play_weight != 0; });
  count = weighted ? KeepCandidates(count, [](const BookCandidate& c) { return c.play_weight != 0; })
                   : KeepCandidates(count, [](const BookCandidate& c) { return !Has(c.flags, kQuestions); });
  for (int i = 0; i < count; ++i) candidates[i].choice_weight = std::round(candidates[i].choice_weight);

  if (!for_ponder) {
    last_pv_text[0] = 0;
    if (count > 0) {
      int length = std::snprintf(last_pv_text, sizeof last_pv_text, "book moves (");
      // snprintf returns the length it wanted, so length can pass the end of the buffer once the
      // text is cut. The test stops the loop before a negative remaining size could be passed on.
      for (int i = 0; i < count && length < static_cast<int>(sizeof last_pv_text); ++i)
        length += std::snprintf(last_pv_text + length, sizeof last_pv_text - length, "%s%s %d%%", i ? ", " : "",
                                FormatMoveText(block, candidates[i].move, 1, side),
                                Percent(candidates[i].played_count, total_played));
      if (length < static_cast<int>(sizeof last_pv_text))
        std::snprintf(last_pv_text + length, sizeof last_pv_text - length, ")\n");
    }
  }

  bool bang = false;
  const int selected = count > 0 ? SelectCandidates(count, for_ponder, &bang) : 0;
  if (selected == 0) return 0;
  PrintMoveList(block, side, "               book moves {", selected);
  const int bangs = static_cast<int>(std::count_if(candidates, candidates + selected, [](const BookCandidate& c) {
    return Has(c.flags, BookMarkGood);
  }));
  // The width limit never cuts below the number of "!" moves: with a width of 1 and three of them,
  // three are considered.
  const int considered = std::max(std::min(selected, width_limit), bangs);
  if (show_candidates) PrintMoveList(block, side, "               moves considered {", considered);
  SpreadStartBookWeights(considered);
  if (show_candidates) PrintSecondTable(block, side, considered, total_played);

  if (considered == 0) return for_ponder && tournament_mode ? SearchOutsideBook(block, side, 0) : 0;
  if (for_ponder && tournament_mode) return SearchOutsideBook(block, side, considered);
  if (for_ponder) return DrawAtRandom(block, side, considered, total_played);
  int most_played = 0;
  for (int i = 0; i < considered; ++i) most_played = std::max(most_played, candidates[i].played_count);
  // Without random choice the best move is sought by search, unless a "!" settles it at once. In
  // tournament mode the same happens when the book is thin: with a trigger of 20 and a most-played
  // count of 15, no draw is made.
  if (random_choice == 0 || (tournament_mode && most_played < search_trigger))
    return bang ? PlayAtOnce(block, candidates[0]) : SearchAmongBookMoves(block, side, considered);
  return DrawAtRandom(block, side, considered, total_played);
}

void RunBookOptionCommand(int word_count, const char* const* words, const char* book_dir) {
  const char* option = word_count > 1 ? words[1] : "";
  if (std::strcmp(option, "off") == 0) {
    SwitchBookFilesOff();
  } else if (std::strcmp(option, "on") == 0) {
    SwitchBookFilesOn(book_dir);
  } else if (std::strcmp(option, "mask") == 0) {
    if (WordIs(word_count, words, 2, "accept") && word_count > 3) {
      accept_mask = ParseAnnotationFlags(words[3]);
      // A flag accepted here leaves the reject mask, and the reject branch does the reverse, so
      // the command last given wins.
      reject_mask &= ~accept_mask;
    } else if (WordIs(word_count, words, 2, "reject") && word_count > 3) {
      reject_mask = ParseAnnotationFlags(words[3]);
      accept_mask &= ~reject_mask;
    } else {
      EmitText(MessageAlways, "usage:  book mask accept|reject value\n");
    }
  } else if (std::strcmp(option, "random") == 0) {
    if (word_count < 3) {
      EmitText(MessageAlways, "usage:  book random <n>\n");
    } else if (ReadIntegerArgumentOrZero(words[2], INT32_MIN, INT32_MAX, "usage:  book random <n>\n", &random_choice)) {
      EmitText(MessageAlways, random_choice == 0   ? "play best book line after search.\n"
                              : random_choice == 1 ? "choose from book moves randomly (using weights.)\n"
                                                   : "valid options are 0-1.\n");
    }
  } else if (std::strcmp(option, "trigger") == 0) {
    if (word_count < 3) {
      EmitText(MessageAlways, "usage:  book trigger <n>\n");
    } else if (ReadIntegerArgumentOrZero(words[2], INT32_MIN, INT32_MAX, "usage:  book trigger <n>\n", &search_trigger)) {
      // The trigger takes effect only in tournament mode; elsewhere the random setting alone
      // decides between search and draw.
      EmitText(MessageAlways, "search book moves if the most popular was not played\n");
      EmitText(MessageAlways, "at least %d times.\n", search_trigger);
    }
  } else if (std::strcmp(option, "width") == 0) {
    if (word_count < 3) {
      EmitText(MessageAlways, "usage:  book width <n>\n");
    } else if (ReadIntegerArgumentOrZero(words[2], INT32_MIN, INT32_MAX, "usage:  book width <n>\n", &width_limit)) {
      EmitText(MessageAlways, "choose from %d best moves.\n", width_limit);
    }
  } else {
    EmitText(MessageAlways, "usage:  book [option] [filename] [maxply] [minplay]\n");
  }
}

void RunBookWeightCommand(int word_count, const char* const* words) {
  if (word_count < 2) {
    EmitText(MessageGeneral, "frequency (freq)..............%4.2f\n", frequency_weight);
    EmitText(MessageGeneral, "static evaluation (eval)......%4.2f\n", evaluation_weight);
    EmitText(MessageGeneral, "learning (learn)..............%4.2f\n", learning_weight);
    return;
  }
  float* weight = std::strcmp(words[1], "freq") == 0    ? &frequency_weight
                  : std::strcmp(words[1], "eval") == 0  ? &evaluation_weight
                  : std::strcmp(words[1], "learn") == 0 ? &learning_weight
                                                        : nullptr;
  if (!weight) return;
  // A missing value counts as 0, and so does a word that is no number, which turns that term off
  // in the weighing.
  const double value = word_count > 2 ? std::atof(words[2]) : 0.0;
  // Written as a negated test so that NaN, for which every comparison is false, is refused along
  // with values out of range.
  if (!(std::fabs(value) <= kBookWeightLimit)) {
    PrintDirect("usage:  bookw freq|eval|learn <weight from -%.0f to %.0f>\n", kBookWeightLimit, kBookWeightLimit);
    return;
  }
  *weight = static_cast<float>(value);
}

void RunBookModeCommand(int word_count, const char* const* words) {
  const char* mode = word_count > 1 ? words[1] : nullptr;
  if (!mode) {
    PrintDirect(tournament_mode == 1 ? "tournament mode.\n" : "normal mode.\n");
    return;
  }
  // Returns before the lines below, so entering tournament mode keeps the weights as they are.
  if (std::strcmp(mode, "tournament") == 0) {
    tournament_mode = 1;
    PrintDirect("use 'settc' command if a game is restarted after Morvik\n");
    PrintDirect("has been terminated for any reason.\n");
    PrintDirect("tournament mode.\n");
    return;
  }
  const bool match = std::strcmp(mode, "match") == 0;
  if (!match && std::strcmp(mode, "normal") != 0) PrintDirect("usage:  mode normal|tournament|match\n");
  tournament_mode = 0;
  learning_weight = 1.0f;
  // Match differs from normal only in its weights: learning stays at 1.0 while popularity and
  // evaluation drop to 0.2 and 0.1, so learned results dominate the choice.
  frequency_weight = match ? 0.2f : 1.0f;
  evaluation_weight = match ? 0.1f : 0.5f;
  PrintDirect("normal mode.\n");
}

void RunShowCommand(int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  show book\n");
    return;
  }
  if (!Abbreviates("book", words[1])) return;
  // Each call flips the setting; it controls the two tables and the "moves considered" list of
  // later consults.
  show_candidates = !show_candidates;
  EmitText(MessageGeneral, show_candidates ? "show book statistics\n" : "don't show book statistics\n");
}
