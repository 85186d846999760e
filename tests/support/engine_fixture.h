// Test-only engine start-up: tables, personality, hash tables, a quiet console.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/records.h"
#include "driver/state.h"
#include "eval/personality.h"
#include "notation/emit.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/killers.h"
#include "search/search.h"
#include "search/time.h"
#include "support/position.h"

namespace test_support {

inline void PrepareEngineForTest() {
  static bool prepared = false;
  if (!prepared) {
    prepared = true;
    InitializeBoardTables();
    ResetPersonality();
    AllocateHashTables();
  }
  verbosity_mask = 0;
  EmptyHashTables();
}

// The root position of a search from fen: the game's side to move, and nothing kept of
// earlier searches. Returns the side to move.
inline Color SetPosition(const std::string& fen) {
  const Color side = SetUpFen(fen);
  ForgetEarlierSearches();
  prior_pv = PrincipalVariation{};
  game_progress.recent_search_value = 0;
  game.side_to_move = side;
  return side;
}

// A fixed-depth search of the root position; returns its value from side's point of view.
inline int SearchToDepth(Color side, int depth) {
  search_limits.depth_limit = depth;
  time_control.fixed_move_time = 0;
  time_control.own_clock = time_control.opponent_clock = 100000000;
  search_modes.searching_own_move = 0;
  int value = RunIterations(side, kSearchForMove, false);
  search_limits.depth_limit = 0;
  return value;
}

// Plays a line from the root and back; true when every move is legal in turn.
inline bool LineIsLegal(const PrincipalVariation& line, Color side) {
  SearchBlock* block = RootBlock();
  int made = 0;
  bool legal = true;
  for (int ply = 1; ply <= line.pathl; ply++) {
    Color mover = (ply & 1) ? side : side ^ 1;
    if (!VerifyPvMove(block, ply, mover, line.line_moves[ply])) {
      legal = false;
      break;
    }
    ApplyMove(block, ply, line.line_moves[ply], mover);
    made = ply;
  }
  for (int ply = made; ply >= 1; ply--) RetractMove(block, ply, line.line_moves[ply], (ply & 1) ? side : side ^ 1);
  return legal;
}

}  // namespace test_support
