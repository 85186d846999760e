/*
 * Checks what ResetForNewGame does to the log files, the game state and the settings. Both tests
 * work on the engine's shared globals, so they set their starting values first and put some back
 * by hand at the end. The first test follows the numbering of log pairs in a temporary directory
 * across resets with and without a move. The second calls the reset with 1 to fix a baseline,
 * changes the settings as a game might, and expects the call with 0 to bring the baseline back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "book/book.h"
#include "book/learn.h"
#include "driver/draws.h"
#include "driver/startup.h"
#include "driver/state.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "search/iterate.h"
#include "search/report.h"
#include "support/position.h"
#include "driver/commands/handlers.h"
#include "support/captured_stdout.h"
#include "support/engine_state.h"
#include "support/position.h"

namespace {

TEST(ResetForNewGame, OpensTheNextLogPairOnlyAfterAMove) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/morvik_newgame_XXXXXX";
  std::string directory = mkdtemp(pattern);
  std::snprintf(log_dir, sizeof log_dir, "%s", directory.c_str());
  next_log_number = 0;
  test_support::ResetEngineState();
  OpenLogPair();
  auto exists = [&](const char* name) { return std::filesystem::exists(directory + "/" + name); };
  EXPECT_TRUE(exists("log.001"));
  EXPECT_TRUE(exists("game.001"));

  // No move has been played, so even two resets must not use up a number: 002 stays absent.
  ResetForNewGame(0);
  ResetForNewGame(0);
  EXPECT_FALSE(exists("log.002"));

  test_support::CommandOutput(RunSetboardCommand, "setboard 4k3/8/8/8/8/8/8/4K2R b K -", nullptr, RootBlock());
  // Set by hand, since no move is played here; this is what lets the next reset go on to pair 002.
  game.moved_since_new_game = 1;
  driver.new_game_requested = 1;
  driver.force_mode = 1;
  ResetForNewGame(0);
  EXPECT_TRUE(exists("log.002"));
  EXPECT_TRUE(exists("game.002"));
  EXPECT_EQ(game.moved_since_new_game, 0);
  EXPECT_EQ(driver.new_game_requested, 0);
  EXPECT_EQ(driver.force_mode, 0);
  EXPECT_EQ(game.side_to_move, white);
  EXPECT_EQ(game_progress.current_move_number, 1);
  EXPECT_STREQ(game.initial_fen, "");
  EXPECT_EQ(test_support::PositionText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");

  // The pair is closed before its directory is removed, and log_dir is pointed away from it so
  // that no later test opens a log there.
  CloseLogPair();
  std::snprintf(log_dir, sizeof log_dir, ".");
  next_log_number = 0;
  std::filesystem::remove_all(directory);
}

TEST(ResetForNewGame, PutsBackTheSettingsRecordedAfterStartup) {
  test_support::ResetEngineState();
  // Keeps the resets below from moving on to another log pair.
  game.moved_since_new_game = 0;
  resign_draw = ResignDrawSettings{};
  // resign_repeat and draw_acceptance_enabled keep their defaults, which the checks below expect
  // to be 5 and 1.
  resign_draw.resign_threshold = 6;
  resign_draw.draw_offer_repeat = 4;
  kibitz_level = 0;
  tell_channel = 0;
  width_limit = 5;
  learn_switches = kLearnSwitchesAtStart;
  // The values in force now become the baseline: the threshold of 6 must return after the game
  // sets it to 2.
  ResetForNewGame(1);

  // A game's own changes last for that game only.
  resign_draw.resign_threshold = 2;
  resign_draw.resign_repeat = 1;
  resign_draw.draw_offer_repeat = 9;
  resign_draw.draw_acceptance_enabled = 0;
  resign_draw.resign_streak = 3;
  resign_draw.draw_streak = 2;
  kibitz_level = 4;
  tell_channel = 12;
  width_limit = 1;
  learn_switches = 0;
  game_progress.opponent_is_computer = 1;
  std::snprintf(game.game_result, sizeof game.game_result, "1-0");
  test_support::OutputOf([] { ResetForNewGame(0); });
  EXPECT_EQ(resign_draw.resign_threshold, 6);
  EXPECT_EQ(resign_draw.resign_repeat, 5);
  EXPECT_EQ(resign_draw.draw_offer_repeat, 4);
  EXPECT_EQ(resign_draw.draw_acceptance_enabled, 1);
  EXPECT_EQ(resign_draw.resign_streak, 0);
  EXPECT_EQ(resign_draw.draw_streak, 0);
  EXPECT_EQ(kibitz_level, 0);
  EXPECT_EQ(tell_channel, 0);
  EXPECT_EQ(width_limit, 5);
  EXPECT_EQ(learn_switches, kLearnSwitchesAtStart);
  EXPECT_EQ(game_progress.opponent_is_computer, 0);
  EXPECT_STREQ(game.game_result, "*");
  resign_draw = ResignDrawSettings{};
}

}  // namespace
