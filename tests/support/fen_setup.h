// Helpers for tests that set positions up from FEN text.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "board/board.h"
#include "search/records.h"
#include "driver/state.h"
#include "search/iterate.h"
#include "notation/emit.h"

// A FEN line split into writable words, as the command interpreter hands them over.
struct FenWords {
  char text[512];
  char* words[32];
  int count;
};

inline void SplitFenWords(const char* fen, FenWords& split) {
  std::snprintf(split.text, sizeof(split.text), "%s", fen);
  split.count = 0;
  char* rest = nullptr;
  for (char* word = strtok_r(split.text, " \t;=", &rest); word && split.count < 32;
       word = strtok_r(nullptr, " \t;=", &rest))
    split.words[split.count++] = word;
}

// A fresh game: no saved start position, the standard array, default message mask.
inline void ResetGameForTest() {
  InitializeBoardTables();
  game = GameState{};
  game_progress = GameProgress{};
  verbosity_mask = 0xCFF;
  LoadStartPosition(RootBlock());
}

// "setboard" with the fields of fen; returns what it printed.
inline std::string SetBoardCaptured(const char* fen) {
  FenWords split;
  SplitFenWords(fen, split);
  testing::internal::CaptureStdout();
  SetBoardFromWords(RootBlock(), split.count, split.words);
  return testing::internal::GetCapturedStdout();
}

inline void SetBoardQuietly(const char* fen) { (void)SetBoardCaptured(fen); }

// The position's FEN fields as "savepos *" writes them.
inline std::string PositionText() {
  char text[kInitialFenRoom];
  FormatPositionText(RootBlock(), game.side_to_move, text, sizeof(text));
  return text;
}
