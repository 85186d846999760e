// Test-only position set-up: FEN text through the program's own reader, and the position's FEN
// fields back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "driver/state.h"
#include "search/records.h"

namespace test_support {

// What the set-up of a test position asks of the reader's checks.
enum class FenChecks {
  kMustPass,   // a position a game can reach: the test fails when the reader refuses it
  kUnchecked,  // any placement (a king left in check, rights without their rook): set up as read
};

// The position of fen (placement, side to move, castling, en passant; later fields are
// ignored) in block, read by the program's own reader. Ply 1 gets the rules state of ply 0 and
// the move lists start empty. Returns the side to move.
inline Color SetUpFen(const std::string& fen, SearchBlock* block = RootBlock(),
                      FenChecks checks = FenChecks::kMustPass) {
  InitializeBoardTables();
  std::vector<std::string> fields;
  for (size_t start = 0; start < fen.size();) {
    const size_t end = std::min(fen.find(' ', start), fen.size());
    if (end > start) fields.push_back(fen.substr(start, end - start));
    start = end + 1;
  }
  std::vector<const char*> words;
  for (const std::string& field : fields) words.push_back(field.c_str());
  const FenReading reading = ParseFen(static_cast<int>(words.size()), words.data());
  if (checks == FenChecks::kMustPass) {
    EXPECT_TRUE(reading.sound) << fen << ": " << reading.field_messages << reading.position_messages;
  }
  SetUpPosition(block, reading);
  block->plies.ply_state[1] = block->plies.ply_state[0];
  block->moves.move_list_end[0] = 0;
  return reading.side_to_move;
}

// The root position's FEN fields as "savepos *" writes them.
inline std::string PositionText() {
  char text[kInitialFenRoom];
  FormatPositionText(RootBlock(), game.side_to_move, text, sizeof(text));
  return text;
}

}  // namespace test_support
