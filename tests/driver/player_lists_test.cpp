/*
 * Exercises the fixed-size player lists: finding a list by its word, finding a player in a list,
 * and filling, emptying and reusing slots. AddPlayerName returns the slot it used, which is the
 * number FindPlayerSlot reports and EmptyPlayerSlot takes; -1 stands for a full list or no match.
 * The lists are shared globals, so the fixture empties all slots before each test.
 */
#include "driver/player_lists.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PlayerLists : public testing::Test {
 protected:
  void SetUp() override {
    for (int list = 0; list < kPlayerListCount; ++list)
      for (int slot = 0; slot < kPlayerListSlots; ++slot) EmptyPlayerSlot(list, slot);
  }
};

TEST_F(PlayerLists, NamesAreTheSixExactWords) {
  // The order must follow the list numbers, because the index serves as the number: "GM" has to be
  // list 3.
  const char* const names[] = {"AK", "B", "C", "GM", "IM", "SP"};
  for (int list = 0; list < kPlayerListCount; ++list) {
    EXPECT_STREQ(PlayerListName(list), names[list]);
    EXPECT_EQ(FindPlayerListByName(names[list]), list);
  }
  for (const char* word : {"P", "gm", "G", "GMs", ""}) EXPECT_EQ(FindPlayerListByName(word), -1) << word;
}

TEST_F(PlayerLists, NamesMatchWithoutRegardToCase) {
  EXPECT_EQ(AddPlayerName(ListGM, "Knightrider"), 0);
  EXPECT_EQ(FindPlayerSlot(ListGM, "knightrider"), 0);
  EXPECT_EQ(FindPlayerSlot(ListGM, "KNIGHTRIDER"), 0);
  EXPECT_EQ(FindPlayerSlot(ListGM, "knight"), -1);
  EXPECT_EQ(FindPlayerSlot(ListIM, "knightrider"), -1);
  // An empty name matches no empty slot.
  EXPECT_EQ(FindPlayerSlot(ListGM, ""), -1);
}

TEST_F(PlayerLists, FullListAndReusedSlots) {
  // An empty list fills from slot 0 upwards, so each add returns i.
  for (int i = 0; i < kPlayerListSlots; ++i) EXPECT_EQ(AddPlayerName(ListB, std::string("p").append(std::to_string(i)).c_str()), i);
  EXPECT_EQ(AddPlayerName(ListB, "late"), -1);
  // Slot 7 is now the one free place, so the name refused a moment ago lands there and "p7" is
  // gone.
  EmptyPlayerSlot(ListB, 7);
  EXPECT_EQ(AddPlayerName(ListB, "late"), 7);
  EXPECT_EQ(FindPlayerSlot(ListB, "p7"), -1);
}

TEST_F(PlayerLists, AnEmptiedSpecialSlotForgetsItsFiles) {
  const int slot = AddPlayerName(ListSpecial, "jones");
  // The file names lie in arrays indexed by the player's slot. If emptying the slot left them,
  // "smith", who gets the same slot, would inherit the book and personality of "jones".
  std::snprintf(special_player_files.books[slot], kPlayerFileNameLimit + 1, "./jones.bin");
  std::snprintf(special_player_files.personalities[slot], kPlayerFileNameLimit + 1, "jones.cpf");
  EmptyPlayerSlot(ListSpecial, slot);
  EXPECT_EQ(AddPlayerName(ListSpecial, "smith"), slot);
  EXPECT_STREQ(special_player_files.books[slot], "");
  EXPECT_STREQ(special_player_files.personalities[slot], "");
}

}  // namespace
