/*
 * Turns the score of a search into a resignation, a draw offer or neither, and separately records
 * a pass in the game history. WeighDrawOfferAndResignation reaches at most one decision per call,
 * but its streak counters live in resign_draw and carry over from one call to the next, so a
 * single bad or level score need not be enough. The decision is then announced in the form that
 * suits xboard, a chess server or the console. RecordPassMove keeps the history file, the side to
 * move and the move number in step.
 */
#include "driver/draws.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/book_learning.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/main_loop.h"
#include "eval/personality.h"
#include "driver/speech.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "search/iterate.h"
#include "search/records.h"
#include "search/time.h"

ResignDrawSettings resign_draw;
// 7 is the ASCII bell; 0 turns the alarm off.
char alarm_char = 7;

namespace {

constexpr int kMatedSoon = -32753;       // mated within 14 plies
constexpr int kMatedFarAway = -32468;    // below: a mate against the engine, found far away

enum Decision { DecideNothing, DecideResign, DecideOffer };

// Text too long for the field is cut, and the result is terminated in either case.
void SetResult(const char* text) {
  const size_t length = strnlen(text, sizeof game.game_result - 1);
  std::memcpy(game.game_result, text, length);
  game.game_result[length] = 0;
}

// The bell belongs to the console: in xboard mode it would stand in front of a protocol line.
void RingAlarm() {
  if (alarm_char && !search_modes.xboard_mode) PrintDirect("%c", alarm_char);
}

bool PawnlessEqualEnding(const Position& p, int value, int draw) {
  if (p.material_counts[white][pawn] || p.material_counts[black][pawn]) return false;
  // The score must equal the draw score exactly, while the streak test in
  // WeighDrawOfferAndResignation allows a difference of 1.
  if (value != draw) return false;
  if (p.material_counts[white][0] != 6 || p.material_counts[black][0] != 6) return false;
  if (p.material_counts[white][bishop] == 0 && p.material_evaluation > 0) return false;
  if (p.material_counts[black][bishop] == 0 && p.material_evaluation < 0) return false;
  return true;
}

}  // namespace

void WeighDrawOfferAndResignation(SearchBlock* block, int value) {
  const Color side = game.side_to_move;
  const int draw = side_draw_value[side];
  // This ending leads to an offer at once, without a streak and whatever the clocks show. A
  // resignation found below replaces it.
  Decision decision = PawnlessEqualEnding(block->position, value, draw) ? DecideOffer : DecideNothing;

  // When neither condition holds, both streaks keep their counts and are not reset.
  if (time_control.move_increment > 200 || time_control.opponent_clock >= 3000) {
    const int n = resign_draw.resign_threshold;
    // A threshold of 0 switches resigning off.
    if (n != 0) {
      // With a threshold of 9, a score of -950 counts and so does -32760, a near mate. A score of
      // -32600 lies between the two mate bounds, a mate still far away, and resets the streak like
      // a good score.
      if (value < kMatedSoon || (value > kMatedFarAway && value < -100 * n)) {
        if (++resign_draw.resign_streak >= resign_draw.resign_repeat) decision = DecideResign;
      } else {
        resign_draw.resign_streak = 0;
      }
    }
    // With a draw score of 0, the scores -1, 0 and 1 count, and only from the fourth engine move
    // after the book.
    if (std::abs(std::abs(value) - std::abs(draw)) < 2 && game_progress.engine_moves_since_book > 3) {
      if (++resign_draw.draw_streak >= resign_draw.draw_offer_repeat) {
        resign_draw.draw_streak = 0;
        decision = DecideOffer;
      }
    } else {
      resign_draw.draw_streak = 0;
    }
  }

  if (decision == DecideResign) {
    resign_draw.resign_streak = 0;
    // The learning score is from White's side: negative when the engine resigns as White, positive
    // when it resigns as Black.
    LearnFromResult(game.engine_plays_white ? -kResultLearnScore : kResultLearnScore);
    if (search_modes.xboard_mode) EmitText(MessageAlways, "tellics resign\n");
    RingAlarm();
    SpeakText("Resign");
    if (game.engine_plays_white) {
      EmitText(MessageAlways, "0-1 {White resigns}\n");
      SetResult("0-1");
    } else {
      EmitText(MessageAlways, "1-0 {Black resigns}\n");
      SetResult("1-0");
    }
  }
  if (decision == DecideOffer && resign_draw.draw_offers_enabled) {
    game.engine_offered_draw = 1;
    if (search_modes.xboard_mode) {
      EmitText(MessageAlways, "offer draw\n");
    } else if (search_modes.ics_mode) {
      EmitText(MessageAlways, "\n*draw\n");
    } else {
      EmitText(MessageGeneral, "\nI offer a draw.\n\n");
      RingAlarm();
      SpeakText("Drawoffer");
    }
  } else {
    // Reached on every call that makes no offer, so the flag tells only of the latest decision.
    game.engine_offered_draw = 0;
  }
}

void RecordPassMove() {
  const int white_to_move = game.side_to_move == white;
  // Half-moves are counted from 1: at move 5 it is 9 with White to move and 10 with Black to move.
  // Records are ten bytes, so half-move n starts at 10 * (n - 1).
  const int due = 2 * game_progress.current_move_number - white_to_move;  // number of the half-move now due
  if (due >= 2 && game_history_stream) {
    char word[16] = "";
    std::fseek(game_history_stream, 10L * (due - 2), SEEK_SET);
    // A pass straight after a pass cancels it: the game steps back to before the earlier one. Its
    // record stays in the file, but the next half-move is due at that same place.
    if (std::fscanf(game_history_stream, "%9s", word) == 1 && std::strcmp(word, "pass") == 0) {
      game.side_to_move ^= 1;
      // Before White's turn the earlier pass was Black's and belongs to the previous number;
      // before Black's turn it was White's, of the same number.
      if (white_to_move) game_progress.current_move_number--;
      return;
    }
  }
  if (game_history_stream) {
    // The seek is needed even right after the read above, since a C stream must be repositioned
    // between reading and writing.
    std::fseek(game_history_stream, 10L * (due - 1), SEEK_SET);
    std::fprintf(game_history_stream, "%9s\n", "pass");
    std::fflush(game_history_stream);
  }
  if (!white_to_move) game_progress.current_move_number++;
  game.side_to_move ^= 1;
}
