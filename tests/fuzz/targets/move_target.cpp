// libFuzzer target: move text as the engine reads it. The input is a FEN line, then the move
// text. A move the reader accepts must be legal in the position, and its own text (as the
// engine writes it) must read back as the same move.
#include "notation/movetext.h"
#include "targets/target_support.h"

namespace {

constexpr size_t kLongestInput = 400;

void CheckMoveText(SearchBlock* block, Color side, const char* text, const char* fen) {
  char typed[kWordRoom];
  std::snprintf(typed, sizeof typed, "%s", text);
  const MoveWord move = ParseMoveText(block, typed, 0, side, 1, 0);
  if (!move) return;
  MoveWord moves[kMaxMovesPerPosition];
  const int count = fuzz_target::LegalMoves(block, side, moves);
  bool legal = false;
  for (int i = 0; i < count; i++) legal = legal || moves[i] == move;
  if (!legal) fuzz_target::Fail("the move text was read as a move that is not legal", fen, text);
  char own[kWordRoom];
  std::snprintf(own, sizeof own, "%s", FormatMoveText(block, move, 0, side));
  std::memcpy(typed, own, sizeof typed);
  if (ParseMoveText(block, typed, 0, side, 1, 0) != move)
    fuzz_target::Fail("the engine's own text of the move reads back as another move", fen, own);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char input[kLongestInput + 1];
  if (!fuzz_target::TakeInput(data, size, input)) return 0;
  char* newline = std::strchr(input, '\n');
  if (!newline) return 0;
  *newline = 0;
  SearchBlock* block = fuzz_target::Board();
  fuzz_target::SetUp(block, input);
  // A position without one king a side is the FEN target's finding; moves there mean nothing.
  if (!fuzz_target::OneKingEach(block->position)) return 0;
  const char* text = newline + 1;
  // Both sides' readings, as "search <move>" tries the other side too.
  CheckMoveText(block, game.side_to_move, text, input);
  CheckMoveText(block, game.side_to_move ^ 1, text, input);
  return 0;
}
