#include "search/killers.h"

#include <cstring>

#include "search/records.h"

void ClearKillersAndRepetitions() {
  SearchBlock* root = RootBlock();
  std::memset(root->killer_moves, 0, sizeof(root->killer_moves));
  std::memset(root->repetition_keys, 0, sizeof(root->repetition_keys));
}
