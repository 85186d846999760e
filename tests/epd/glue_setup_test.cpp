/*
 * Checks that SetUpEPDGlue prints its banner and leaves the toolkit ready: an empty current game
 * and the start position with its 20 moves.
 */
#include <gtest/gtest.h>

#include "epd/game.h"
#include "epd/glue/command_layer.h"
#include "support/captured_stdout.h"
#include "support/epd_kit.h"

namespace {

TEST(EPDGlueSetUp, PrintsTheBannerAndStartsTheToolkit) {
  const std::string out = test_support::OutputOf([] { SetUpEPDGlue(); });
  EXPECT_EQ(out, "EPD toolkit revision date: 1996.04.21\n");
  ASSERT_NE(current_epd_game, nullptr);
  // The current game is the one last appended, so it stands at the tail.
  EXPECT_EQ(epd_game_list.tail, current_epd_game);
  EXPECT_EQ(EPDCountPlayedMoves(current_epd_game), 0);
  EXPECT_STREQ(EPDGetTag(current_epd_game, 0), "");
  EXPECT_EQ(EPDGetTermination(current_epd_game), kGameUnterminated);
  EXPECT_EQ(kit.position.play_depth, 0);
  EXPECT_EQ(EPDMoveCount(), 20);
  EXPECT_EQ(test_support::KitText(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

}  // namespace
