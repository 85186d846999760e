// The line of best tablebase moves from the game position.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "notation/emit.h"
#include "notation/movetext.h"
#include "notation/variation.h"
#include "tablebases/cache.h"
#include "tablebases/probe.h"

namespace {

constexpr int kLongestLine = 1023;
// Sixteen characters for each of 1023 moves make 16368, which fits; Append cuts a longer text.
constexpr int kLineTextRoom = 16384;
constexpr int kFirstBreakColumn = 64, kLastBreakColumn = 79;
// One below the 16-bit range, so that the first scored move replaces it.
constexpr int kNoScore = -32769;

// What it takes to retract one move of the line, recorded just before that move is applied.
struct LineStep {
  MoveWord move;
  Color mover;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  PlyState state;
};

struct SavedRepetitions {
  uint64_t keys[2][kRepetitionListSize];
  int32_t count[2];
};

char line_text[kLineTextRoom];
size_t line_used;
// Indexed by move number from 1, like position_keys, hence the extra element.
LineStep steps[kLongestLine + 1];
uint64_t position_keys[kLongestLine + 1];
SavedRepetitions saved_repetitions;

void Append(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Append(const char* format, ...) {
  if (line_used + 1 >= sizeof line_text) return;
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(line_text + line_used, sizeof line_text - line_used, format, arguments);
  va_end(arguments);
  // vsnprintf returns the length before truncation, so the sum is held at the terminator's place;
  // once there, further calls return at once.
  if (written > 0) line_used = std::min(line_used + static_cast<size_t>(written), sizeof line_text - 1);
}

// The best scored move of mover at ply 1, or 0 when no move could be scored.
MoveWord BestTableMove(SearchBlock* block, Color mover, int* legal_count, bool* unique) {
  MoveWord list[kMaxMovesPerPosition];
  // Quiet moves are appended behind the captures. Both kinds may leave the mover in check, which
  // the loop tests after applying each move.
  MoveWord* end = CollectQuietMoves(block, 1, mover, CollectCaptures(block, 1, mover, list));
  int best = kNoScore;
  MoveWord best_move = 0;
  *legal_count = 0;
  *unique = false;
  for (MoveWord* m = list; m < end; m++) {
    ApplyMove(block, 1, *m, mover);
    if (IsInCheck(block, mover)) {
      RetractMove(block, 1, *m, mover);
      continue;
    }
    ++*legal_count;
    int score = 0;
    bool scored = true;
    // With two pieces left no table is probed. The draw value is already the mover's own, while a
    // probed reply is scored for the opponent and has to be negated.
    if (block->position.TotalAllPieces == 2) {
      score = side_draw_value[mover];
    } else {
      int reply = 0;
      scored = ProbeTablebaseScore(block, 2, mover ^ 1, &reply);
      score = -reply;
    }
    RetractMove(block, 1, *m, mover);
    // A legal move without a score still counts in legal_count, but it cannot be chosen.
    if (!scored) continue;
    // Scores of 10, 30, 30, 40 set unique to true, true, false, true; of equal best moves the
    // first in the list is kept.
    if (score > best) {
      best = score;
      best_move = *m;
      *unique = true;
    } else if (score == best) {
      *unique = false;
    }
  }
  return best_move;
}

// Breaks at the first blank in columns 64 to 79 and drops it: a blank at column 70 ends a line of
// 70 characters and the next starts at 71. Without such a blank the remainder is printed unbroken.
void PrintWrapped(const char* text) {
  const char* rest = text;
  while (std::strlen(rest) > static_cast<size_t>(text_width)) {
    const char* blank = nullptr;
    for (int i = kFirstBreakColumn; i <= kLastBreakColumn && rest[i]; i++)
      if (rest[i] == ' ') {
        blank = rest + i;
        break;
      }
    if (!blank) break;
    PrintDirect("%.*s\n", static_cast<int>(blank - rest), rest);
    rest = blank + 1;
  }
  PrintDirect("%s\n", rest);
}

}  // namespace

// Plays the line on the live position, then takes it back, so every move applied here must have
// its entry in steps.
void ShowTablebaseLine(SearchBlock* block, Color side, int move_number) {
  if (!tablebase_settings.tb_ready) return;
  block->ply_state[1] = block->ply_state[0];
  // The indexers receive no castling rights, so a position that still has some is not looked up.
  if (block->ply_state[1].castle_status[black] || block->ply_state[1].castle_status[white]) return;
  int score;
  if (!ProbeTablebaseScore(block, 1, side, &score)) return;

  const bool numbers = verbosity_mask & MessageMoveNumbers;
  line_used = 0;
  line_text[0] = 0;
  if (numbers) {
    Append("%d.", move_number);
    if (side == black) Append(" ...");
  }
  // The line's moves go onto the repetition lists; they start empty so that a long line fits.
  std::memcpy(saved_repetitions.keys, block->repetition_keys, sizeof saved_repetitions.keys);
  saved_repetitions.count[black] = block->repetition_count[black];
  saved_repetitions.count[white] = block->repetition_count[white];
  block->repetition_count[black] = block->repetition_count[white] = 0;

  int length = 0;
  Color mover = side;
  for (int i = 1; i <= kLongestLine; i++) {
    position_keys[i] = block->position.hash_key;
    if (block->repetition_count[mover] >= kRepetitionListSize) break;
    int legal_count;
    bool unique;
    const MoveWord best = BestTableMove(block, mover, &legal_count, &unique);
    if (!best) break;
    // Starting with black at move 12 the text runs "12. ... Kd5 13. Ke4": the first number is
    // written before the loop, later ones only before white's moves.
    if (numbers && i > 1 && mover == white) Append(" %d.", move_number);
    Append(" %s", FormatMoveText(block, best, 1, mover));
    if (!std::strchr(line_text, '#') && legal_count > 1 && unique) Append("!");
    // The keys and state must be taken before ApplyMove changes them.
    steps[i] = LineStep{best, mover, block->position.hash_key, block->position.pawn_hash_key, block->ply_state[1]};
    ApplyMove(block, 1, best, mover);
    // The state after a move at ply 1 stands at ply 2. Moving it down lets the next move be played
    // at ply 1 too, whatever the line's length.
    block->ply_state[1] = block->ply_state[2];
    length = i;
    mover ^= 1;
    bool repeated = false;
    // Compares the position before move i with those before i - 2, i - 4 and so on, which have the
    // same side to move. Move i is already in the text when a repetition ends the line.
    for (int j = i - 2; j >= 1 && !repeated; j -= 2) repeated = position_keys[j] == position_keys[i];
    if (repeated) break;
    if (mover == white) move_number++;
    if (std::strchr(line_text, '#')) break;
  }

  // Latest move first; ply 1 was reused by each move, so its records are put back before each
  // retraction.
  for (int i = length; i >= 1; i--) {
    const LineStep& step = steps[i];
    block->ply_state[1] = step.state;
    block->ply_hash_keys[1] = step.hash_key;
    block->ply_pawn_hash_keys[1] = step.pawn_hash_key;
    RetractMove(block, 1, step.move, step.mover);
    block->position.hash_key = step.hash_key;
    block->position.pawn_hash_key = step.pawn_hash_key;
  }
  std::memcpy(block->repetition_keys, saved_repetitions.keys, sizeof saved_repetitions.keys);
  block->repetition_count[black] = saved_repetitions.count[black];
  block->repetition_count[white] = saved_repetitions.count[white];

  if (length > 0) PrintWrapped(line_text);
}
