// The tag values of the game in progress: set by "pgn", "name" and a game read into the engine
// through the PGN reader ("read", "reada"), fresh at every new game, written by "savegame" and
// "tags" (the player names are the ones "go" exchanges).
#pragma once

constexpr int kTagRoom = 128;

struct GameTags {
  char event[kTagRoom] = "?";
  char site[kTagRoom] = "?";
  char date[kTagRoom] = "?";  // as read from a game file; "savegame" writes today's date
  char round[kTagRoom] = "?";
  char white[kTagRoom] = "unknown";
  char white_elo[kTagRoom] = "";
  char black[kTagRoom] = "Morvik 22.8 QX";
  char black_elo[kTagRoom] = "";
};

extern GameTags game_tags;
