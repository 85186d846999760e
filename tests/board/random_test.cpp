/*
 * Pins the random hash keys and the number stream behind them to fixed values, so that a change in
 * the order or number of draws shows up as a mismatch. InitializeBoardTables has to run before a
 * key is read. One test samples the key tables, the other checks the start position's two keys and
 * the state the stream is left in.
 */
#include <gtest/gtest.h>

#include "board/board.h"
#include "search/records.h"

// Reference values of the fixed key stream.
TEST(HashKeys, MatchTheFixedStream) {
  InitializeBoardTables();
  struct Case {
    const char* name;
    uint64_t actual, expected;
  } cases[] = {
      {"white pawn a1", piece_square_keys[white][pawn][A1], 0x4890D6A4039B11BFull},
      {"black pawn a1", piece_square_keys[black][pawn][A1], 0xA7E3A10437539B8Aull},
      {"white knight a1", piece_square_keys[white][knight][A1], 0xEB71AE0B8B263019ull},
      {"black king h8", piece_square_keys[black][king][H8], 0x9475361B15B45CD5ull},
      {"white castle king side", castle_keys[white][0], 0x557723689550B69Bull},
      {"black castle king side", castle_keys[black][0], 0xC7BEDAB779D5361Bull},
      {"white castle queen side", castle_keys[white][1], 0xA92C541EFA336C6Cull},
      {"black castle queen side", castle_keys[black][1], 0x3BB70E80435E60B7ull},
      {"enpassant 1", enpassant_keys[1], 0xF2C1412F44C13C98ull},
      {"enpassant 16", enpassant_keys[16], 0xCD4CEFBA64F407A1ull},
      {"enpassant 64", enpassant_keys[64], 0x0405077EFB9DE9E5ull},
      {"enpassant 0", enpassant_keys[0], 0},
      {"side black", side_keys[black], 0xF09E5EFD02768135ull},
      {"side white", side_keys[white], 0x8FDC91EE2D536CE9ull},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
  // The key of an empty square is 0, so XORing it into a hash changes nothing.
  for (int s = 0; s < 64; s++) EXPECT_EQ(piece_square_keys[white][none][s], 0u);
}

// The start position's keys and the state of the stream once the keys are drawn.
TEST(HashKeys, StartPositionAndStreamState) {
  InitializeBoardTables();
  SearchBlock* block = RootBlock();
  SetUpStandardArray(block);
  // The rows of a braced list are evaluated from top to bottom, so both indices are read before
  // DrawRandom moves the stream on. The draw has to stay the last row.
  struct Case {
    const char* name;
    uint64_t actual, expected;
  } cases[] = {
      {"start hash_key", block->position.hash_key, 0xA2D19E4CEE45CA9Eull},
      {"start pawn_hash_key", block->position.pawn_hash_key, 0x4C554E226A2EFC24ull},
      {"index i after the keys", static_cast<uint64_t>(random_state.i.load()), 28},
      {"index j after the keys", static_cast<uint64_t>(random_state.j.load()), 52},
      {"first draw after the keys", DrawRandom(), 0x166AD810u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}
