#include "search/killers.h"

#include <cstring>

#include "search/records.h"

void ClearKillersAndRepetitions() {
  SearchBlock* root = RootBlock();
  std::memset(root->lines.killer_moves, 0, sizeof(root->lines.killer_moves));
  std::memset(root->repetition.repetition_keys, 0, sizeof(root->repetition.repetition_keys));
}
