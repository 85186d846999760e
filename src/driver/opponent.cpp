/*
 * Adapts the engine's settings to whoever it is playing. TreatOpponentAsComputer and
 * ApplyPlayerLists write straight into shared settings such as width_limit, resign_draw,
 * time_control and kibitz_level, so where two calls touch the same setting, the order decides the
 * result. A special player can also bring a start book and a personality. The personality in force
 * before that is kept in this file until ForgetOpponentAtNewGame puts it back.
 */
#include "driver/opponent.h"

#include <algorithm>
#include <vector>

#include "book/book.h"
#include "book/book_files.h"
#include "driver/draws.h"
#include "driver/commands/handlers.h"
#include "driver/player_lists.h"
#include "driver/state.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/report.h"
#include "search/time.h"

namespace {

// Settings for an opponent of each kind.
constexpr int kAutoKibitzLevel = 4;
constexpr int kComputerResignThreshold = 5;
constexpr int kComputerWidth = 1;
constexpr int kGMWidth = 3, kGMResignThreshold = 6, kGMResignRepeat = 4;
constexpr int kIMWidth = 4, kIMResignThreshold = 9, kIMResignRepeat = 5;
constexpr int kTitledDrawOfferRepeat = 4;

// The personality in force before a special player's was loaded; put back at the next game.
std::vector<int32_t> personality_before_special;
// True from the first special personality load until the next new game; personality_before_special
// holds a usable copy only while this is set.
bool special_personality_loaded = false;

void PlayTitledPlayer(int width, int resign_threshold, int resign_repeat) {
  width_limit = width;
  // The minimum keeps a lower threshold that is already set: 5 stays 5 for a GM. A name in both
  // the GM and IM lists ends with threshold min(6, 9) = 6, but with the IM width 4 and repeat 5,
  // which are plain assignments.
  resign_draw.resign_threshold = std::min(resign_draw.resign_threshold, resign_threshold);
  resign_draw.resign_repeat = resign_repeat;
  resign_draw.draw_offer_repeat = kTitledDrawOfferRepeat;
  resign_draw.draw_acceptance_enabled = 1;
  kibitz_level = 0;
}

void PlaySpecialPlayer(SearchBlock* block, int slot) {
  EmitText(MessageGeneral, "playing a special player!\n");
  const char* book = special_player_files.books[slot];
  // An empty book name means none was given. A book that cannot be opened is only reported, and
  // the personality below is still applied.
  if (book[0] && !UseSpecialStartBook(book))
    EmitText(MessageAlways, "Error!  unable to open %s for player %s.\n", book,
             player_lists[ListSpecial].names[slot]);
  const char* personality = special_player_files.personalities[slot];
  if (!personality[0]) return;
  // Captured once per game: a second special player before the next new game must not replace the
  // saved settings with the first one's personality.
  if (!special_personality_loaded) personality_before_special = CapturePersonality();
  special_personality_loaded = true;
  LoadPersonalityFile(block, personality);
}

}  // namespace

// A computer gets 1 whatever the ratings. Otherwise the engine's lead picks the step, and each
// bound belongs to the step after it: 2500 against 2400 is a lead of 100 and gives -20, while 2400
// against 2500 gives 20.
int DrawScoreForRatings(int engine_rating, int opponent_rating, bool opponent_is_computer) {
  if (opponent_is_computer) return 1;
  const int difference = engine_rating - opponent_rating;
  if (difference < 0) return 20;
  if (difference < 100) return 1;
  if (difference < 300) return -20;
  if (difference < 500) return -30;
  return -50;
}

void TreatOpponentAsComputer() {
  EmitText(MessageGeneral, "playing a computer!\n");
  // Assigned outright, unlike the minimum taken for titled players, so this can also raise a lower
  // threshold.
  resign_draw.resign_threshold = kComputerResignThreshold;
  game_progress.opponent_is_computer = 1;
  resign_draw.draw_acceptance_enabled = 1;
  width_limit = kComputerWidth;
  time_control.usage_percent = 0;
  UseComputerStartBook();
}

// The tests are independent, not alternatives, so a name in several lists collects the settings of
// each. A name in both "AK" and "GM" ends with kibitz_level 0, because PlayTitledPlayer runs after
// the level was set to 4.
void ApplyPlayerLists(SearchBlock* block, const char* name) {
  if (FindPlayerSlot(ListAutoKibitz, name) >= 0) kibitz_level = kAutoKibitzLevel;
  if (FindPlayerSlot(ListComputer, name) >= 0) {
    EmitText(MessageGeneral, "playing a computer!\n");
    time_control.usage_percent = 0;
    game_progress.opponent_is_computer = 1;
    width_limit = kComputerWidth;
  }
  if (FindPlayerSlot(ListGM, name) >= 0) {
    EmitText(MessageGeneral, "playing a GM!\n");
    PlayTitledPlayer(kGMWidth, kGMResignThreshold, kGMResignRepeat);
  }
  if (FindPlayerSlot(ListIM, name) >= 0) {
    EmitText(MessageGeneral, "playing an IM!\n");
    PlayTitledPlayer(kIMWidth, kIMResignThreshold, kIMResignRepeat);
  }
  const int special = FindPlayerSlot(ListSpecial, name);
  if (special >= 0) PlaySpecialPlayer(block, special);
}

void ForgetOpponentAtNewGame() {
  UseDefaultStartBook();
  if (!special_personality_loaded) return;
  RestorePersonality(personality_before_special);
  // Pawn scores kept from the special personality would not fit the restored one, so they are
  // dropped after the restore.
  ForgetPawnEvaluations();
  special_personality_loaded = false;
}
