// libFuzzer target: FEN text as "setboard" reads it. Whatever the text, the position the board
// is left with must pass the audit, have one king a side, survive every legal move made and
// taken back, and read back the same from its own FEN.
#include "targets/target_support.h"

namespace {

constexpr size_t kLongestInput = 300;

void CheckPosition(SearchBlock* block, const char* input) {
  const Position before = block->position;
  const Color side = game.side_to_move;
  AuditPosition(block, "fen", 0);  // ends the program when the position is inconsistent
  if (!fuzz_target::OneKingEach(before)) fuzz_target::Fail("a side without exactly one king", input);

  MoveWord moves[kMaxMovesPerPosition];
  const int count = fuzz_target::LegalMoves(block, side, moves);
  const PlyState root_state = block->ply_state[0];
  for (int i = 0; i < count; i++) {
    // The audit checks the root's state: the move is made there as a game move would be.
    ApplyMove(block, 0, moves[i], side);
    block->ply_state[0] = block->ply_state[1];
    AuditPosition(block, "move", moves[i]);
    block->ply_state[0] = root_state;
    RetractMove(block, 0, moves[i], side);
    if (!fuzz_target::SamePosition(before, block->position))
      fuzz_target::Fail("a move taken back changed the position", input);
  }

  char own[256];
  FormatPositionText(block, side, own, sizeof own);
  fuzz_target::SetUp(block, own);
  if (!fuzz_target::SamePosition(before, block->position) || game.side_to_move != side)
    fuzz_target::Fail("the position's own FEN reads back as another position", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char input[kLongestInput + 1];
  if (!fuzz_target::TakeInput(data, size, input)) return 0;
  input[std::strcspn(input, "\n")] = 0;  // one line, as the engine reads it
  SearchBlock* block = fuzz_target::Board();
  fuzz_target::SetUp(block, input);
  CheckPosition(block, input);
  return 0;
}
