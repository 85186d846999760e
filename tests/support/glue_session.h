// Test-only session of the EPD glue inside the test process: the engine and the toolkit set
// up once, a fresh standard game with a game history of its own, and command lines run
// through the interpreter with their standard output captured.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "epd/game.h"
#include "epd/glue/command_layer.h"
#include "notation/logfiles.h"
#include "search/records.h"
#include "search/time.h"
#include "support/captured_stdout.h"
#include "support/engine_fixture.h"

namespace test_support {

// A fresh game at the start position, glue words recognised, the engine searching to depth.
class GlueSession : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngineForTest();
    static bool glue_ready = false;
    if (!glue_ready) {
      glue_ready = true;
      (void)OutputOf([] { SetUpEPDGlue(); });
    }
    kept_history_ = game_history_stream;
    game_history_stream = std::tmpfile();
    ASSERT_NE(game_history_stream, nullptr);
    game = GameState{};
    driver.startup_done = 1;
    driver.search_input_state = InputNone;
    LoadStartPosition(RootBlock());
    prior_pv = PrincipalVariation{};
    EPDDropGame(current_epd_game);
    current_epd_game = EPDNewGame();
    time_control.fixed_move_time = 0;
    time_control.own_clock = time_control.opponent_clock = 100000000;
    search_limits.depth_limit = 3;
  }
  void TearDown() override {
    std::fclose(game_history_stream);
    game_history_stream = kept_history_;
    search_limits.depth_limit = 0;
    driver.startup_done = 0;
  }

  // What the line prints when the interpreter runs it; its result goes to *result when asked.
  static std::string Run(const std::string& line, CommandResult* result = nullptr) {
    std::snprintf(input.command_line, sizeof input.command_line, "%s", line.c_str());
    CommandResult answer = CommandNotRecognised;
    std::string text = OutputOf([&] { answer = ExecuteCommand(RootBlock()); });
    if (result) *result = answer;
    return text;
  }

  static std::string FaultLine(const std::string& word) {
    return "EG fault: a problem occurred during " + word + " processing\n";
  }

 private:
  FILE* kept_history_ = nullptr;
};

}  // namespace test_support
