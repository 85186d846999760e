// Benchmarks: the root block set to a position for a fresh search.
#pragma once
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "driver/state.h"
#include "search/hash.h"
#include "search/records.h"

// The FEN position (placement, side, castling, en passant) at the root, no line carried over
// from an earlier search, the hash tables empty.
inline void SetBenchPosition(SearchBlock* root, const char* fen) {
  char text[128];
  std::snprintf(text, sizeof text, "%s", fen);
  char* fields[4];
  int count = 0;
  for (char* word = std::strtok(text, " "); word && count < 4; word = std::strtok(nullptr, " ")) fields[count++] = word;
  ParseFen(root, count, fields, 0);
  root->ply_state[1] = root->ply_state[0];
  prior_pv = PrincipalVariation{};
  game.recent_search_value = 0;
  game.last_mate_value = 0;
  EmptyHashTables();
}
