/*
 * Checks that the evaluation gives a position and its mirrored forms the same score.
 * RunEvalSymmetryTest reads one position per line, scores it, then applies the flop and flip
 * commands in turn and scores again after each. Only positions whose four scores differ are
 * printed. The work is done on the live block and globals, so a snapshot is taken before the first
 * position and put back after the last.
 */
#include "tools/eval_symmetry.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "driver/interpreter.h"
#include "driver/state.h"
#include "eval/evaluate.h"
#include "notation/display.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "platform/files.h"
#include "search/iterate.h"
#include "search/search.h"

namespace {

constexpr int kLineRoom = 4096;
constexpr int kFullWindow = 99999;
constexpr int kFirstIdIndex = 2;  // an "id" word counts from the third word on

// What setting up the test positions overwrites of the game in progress.
struct GameSnapshot {
  Position position;
  // Just the first two entries of the ply and repetition arrays are kept; a test step that changed
  // more of them would need a larger snapshot.
  PlyState ply_state[2];
  int32_t repetition_count[2];
  uint64_t repetition_keys[2][kRepetitionListSize];
  Color side_to_move;
  int current_move_number;
  char initial_fen[kInitialFenRoom];
  int last_mate_value;
  int engine_moves_since_book;
  int32_t root_side;
  int32_t trojan_threat;
  int32_t last_trojan_threat;
};

// The sizes are those of the snapshot's arrays, so each copy takes only the part kept there. A
// field added to GameSnapshot must be handled both here and in RestoreSnapshot.
void TakeSnapshot(const SearchBlock* block, GameSnapshot& kept) {
  kept.position = block->position;
  std::memcpy(kept.ply_state, block->plies.ply_state, sizeof kept.ply_state);
  std::memcpy(kept.repetition_count, block->repetition.repetition_count, sizeof kept.repetition_count);
  std::memcpy(kept.repetition_keys, block->repetition.repetition_keys, sizeof kept.repetition_keys);
  kept.side_to_move = game.side_to_move;
  kept.current_move_number = game_progress.current_move_number;
  std::memcpy(kept.initial_fen, game.initial_fen, sizeof kept.initial_fen);
  kept.last_mate_value = game_progress.last_mate_value;
  kept.engine_moves_since_book = game_progress.engine_moves_since_book;
  kept.root_side = iterate.root_side;
  kept.trojan_threat = trojan_threat;
  kept.last_trojan_threat = last_trojan_threat;
}

void RestoreSnapshot(SearchBlock* block, const GameSnapshot& kept) {
  block->position = kept.position;
  std::memcpy(block->plies.ply_state, kept.ply_state, sizeof kept.ply_state);
  std::memcpy(block->repetition.repetition_count, kept.repetition_count, sizeof kept.repetition_count);
  std::memcpy(block->repetition.repetition_keys, kept.repetition_keys, sizeof kept.repetition_keys);
  game.side_to_move = kept.side_to_move;
  game_progress.current_move_number = kept.current_move_number;
  std::memcpy(game.initial_fen, kept.initial_fen, sizeof kept.initial_fen);
  game_progress.last_mate_value = kept.last_mate_value;
  game_progress.engine_moves_since_book = kept.engine_moves_since_book;
  iterate.root_side = kept.root_side;
  trojan_threat = kept.trojan_threat;
  last_trojan_threat = kept.last_trojan_threat;
}

// Prepares each score alike: the trojan pattern is detected again for the board as it now stands,
// and the pawn entry's key is cleared so that pawn terms from the previous form are not reused.
// The window is wide open so that no bound cuts the evaluation short and makes scores differ for
// that reason.
int ScoreFreshly(SearchBlock* block) {
  DetectTrojanPattern(block);
  block->eval.pawn_entry.key = 0;
  return ScorePosition(block, 0, game.side_to_move, -kFullWindow, kFullWindow);
}

// Goes through the interpreter as if the command had been typed, which overwrites
// input.command_line.
void RunLine(SearchBlock* block, const char* line) {
  std::snprintf(input.command_line, sizeof input.command_line, "%s", line);
  ExecuteCommand(block);
}

// A word table of this test's own: name points into it and is still needed after the commands have
// run.
char test_words[kWordCount][kWordRoom];

}  // namespace

void RunEvalSymmetryTest(SearchBlock* block, const char* file_name) {
  FILE* file = OpenFileWithoutWaiting(file_name, "rb");
  if (!file) {
    PrintDirect("file %s does not exist.\n", file_name);
    return;
  }
  // Both early returns come before the snapshot, when nothing of the game has been changed yet.
  if (RefuseCommandFile(fileno(file), file_name)) {
    std::fclose(file);
    return;
  }
  static GameSnapshot kept;
  TakeSnapshot(block, kept);
  static char line[kLineRoom];
  while (std::fgets(line, sizeof line, file)) {
    if (char* newline = std::strchr(line, '\n')) *newline = 0;
    // Turned into a separator, so the last word of a line with CR LF endings does not carry the
    // carriage return.
    if (char* carriage_return = std::strchr(line, '\r')) *carriage_return = ' ';
    const int count = SplitLine(line, test_words, " ;");
    if (count == 0) continue;  // a blank line holds no position
    if (std::strcmp(test_words[0], "end") == 0) break;
    const char* name = nullptr;
    // Takes the first "id" that has a word after it. In "4k3/8/8/8/8/8/8/4K3 w - - id test1" it
    // stands at index 4, so name is "test1"; an "id" at the very end names nothing.
    for (int i = kFirstIdIndex; i + 1 < count && !name; ++i)
      if (std::strcmp(test_words[i], "id") == 0) name = test_words[i + 1];

    char* fields[kWordCount];
    for (int i = 0; i < count; ++i) fields[i] = test_words[i];
    SetUpGameFromFen(block, count, fields, false);
    // Castling rights have no counterpart once the files are mirrored, so they are dropped before
    // the first score to keep the four comparable.
    for (int ply = 0; ply < 2; ++ply) block->plies.ply_state[ply].castle_status[black] = block->plies.ply_state[ply].castle_status[white] = 0;
    iterate.root_side = game.side_to_move;

    int scores[4];
    scores[0] = ScoreFreshly(block);
    // Each command works on the result of the one before: the scores belong to the position as
    // read, then after flop, after flop and flip, and after flop, flip and flop.
    RunLine(block, "flop");
    scores[1] = ScoreFreshly(block);
    RunLine(block, "flip");
    scores[2] = ScoreFreshly(block);
    RunLine(block, "flop");
    scores[3] = ScoreFreshly(block);
    if (scores[0] == scores[1] && scores[1] == scores[2] && scores[2] == scores[3]) continue;

    // Completes the round of flop, flip, flop, flip, so that the board drawn below matches the FEN
    // line printed with it.
    RunLine(block, "flip");
    PrintDirect("FEN = %s\n", line);
    DrawBoard(stdout, block->position);
    // Pushes the board out before the score lines that EmitText writes.
    std::fflush(stdout);
    if (name) EmitText(MessageAlways, "id=%s  ", name);
    EmitText(MessageAlways, "wtm=%d  score=%d  %d (flop)  %d (flip)  %d (flop)\n", game.side_to_move, scores[0],
             scores[1], scores[2], scores[3]);
  }
  std::fclose(file);
  // The loop's ways out, "end" and the end of the file, both lead here, so the game in progress is
  // put back after either.
  RestoreSnapshot(block, kept);
}
