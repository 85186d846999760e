/*
 * Keeps the opponent lists in fixed tables that start zeroed, so every slot begins empty. The slot
 * number is the link between a special player's name and its two file names. Removal leaves a hole
 * that the next addition fills, so searches run over the whole table.
 */
#include "driver/player_lists.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

PlayerList player_lists[kPlayerListCount];
SpecialPlayerFiles special_player_files;

namespace {

// Indexed by PlayerListKind, so the order here must follow the enum.
const char* const kListNames[kPlayerListCount] = {"AK", "B", "C", "GM", "IM", "SP"};

}  // namespace

const char* PlayerListName(int list) { return kListNames[list]; }

int FindPlayerListByName(const char* word) {
  for (int list = 0; list < kPlayerListCount; ++list)
    if (std::strcmp(word, kListNames[list]) == 0) return list;
  return -1;
}

int FindPlayerSlot(int list, const char* name) {
  // Without this test an empty name would match the first empty slot.
  if (!name[0]) return -1;
  for (int slot = 0; slot < kPlayerListSlots; ++slot)
    if (strcasecmp(player_lists[list].names[slot], name) == 0) return slot;
  return -1;
}

// Duplicates are not looked for: a name added twice takes two slots, and FindPlayerSlot finds the
// lower one. A name longer than kWordRoom - 1 characters is cut to fit.
int AddPlayerName(int list, const char* name) {
  for (int slot = 0; slot < kPlayerListSlots; ++slot) {
    char* entry = player_lists[list].names[slot];
    if (entry[0]) continue;
    std::snprintf(entry, kWordRoom, "%s", name);
    return slot;
  }
  return -1;
}

void EmptyPlayerSlot(int list, int slot) {
  player_lists[list].names[slot][0] = 0;
  if (list != ListSpecial) return;
  special_player_files.books[slot][0] = 0;
  special_player_files.personalities[slot][0] = 0;
}
