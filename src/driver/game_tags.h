// The tag values of the game in progress (the player names that "go" exchanges).
#pragma once

constexpr int kTagRoom = 128;

struct GameTags {
  char event[kTagRoom] = "?";
  char site[kTagRoom] = "?";
  char round[kTagRoom] = "?";
  char white[kTagRoom] = "unknown";
  char white_elo[kTagRoom] = "";
  char black[kTagRoom] = "Morvik 22.8 QX";
  char black_elo[kTagRoom] = "";
};

extern GameTags game_tags;
