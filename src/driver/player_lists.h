// Named lists of opponents: each slot holds a name or nothing; the "SP" slots also name a start
// book and a personality file. Names match without regard to case.
#pragma once
#include "driver/input.h"

enum PlayerListKind : int { ListAutoKibitz = 0, ListB, ListComputer, ListGM, ListIM, ListSpecial, kPlayerListCount };

constexpr int kPlayerListSlots = 128;
// A book or personality file name of a special player holds at most this many characters.
constexpr int kPlayerFileNameLimit = 255;

struct PlayerList {
  char names[kPlayerListSlots][kWordRoom];  // "" for an empty slot
};

struct SpecialPlayerFiles {
  char books[kPlayerListSlots][kPlayerFileNameLimit + 1];
  char personalities[kPlayerListSlots][kPlayerFileNameLimit + 1];
};

extern PlayerList player_lists[kPlayerListCount];
extern SpecialPlayerFiles special_player_files;

// The exact list name ("AK", "B", "C", "GM", "IM", "SP").
const char* PlayerListName(int list);
// The list the word names exactly, or -1.
int FindPlayerListByName(const char* word);
// The first slot of list that holds name, or -1.
int FindPlayerSlot(int list, const char* name);
// Puts name into the first empty slot; the slot, or -1 when the list is full.
int AddPlayerName(int list, const char* name);
// Empties a slot; a special player's files are forgotten with the name.
void EmptyPlayerSlot(int list, int slot);
