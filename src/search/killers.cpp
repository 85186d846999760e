/*
 * Clears what earlier searches left in the root block, prior_pv and game_progress, so that a new
 * position starts without it.
 */
#include "search/killers.h"

#include <cstring>

#include "search/iterate.h"
#include "search/records.h"

void ClearKillersAndRepetitions() {
  SearchBlock* root = RootBlock();
  std::memset(root->lines.killer_moves, 0, sizeof(root->lines.killer_moves));
  std::memset(root->repetition.repetition_keys, 0, sizeof(root->repetition.repetition_keys));
}

void ForgetEarlierSearches() {
  game_progress.last_mate_value = 0;
  ClearKillersAndRepetitions();
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  // Only these two fields are reset; the rest of the line stays as it was.
  PrincipalVariation& root_line = RootBlock()->lines.variations[0];
  root_line.pathl = 0;
  root_line.path_iteration = 0;
}
