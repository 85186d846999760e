// The "score" command: the static evaluation of the game position taken apart by groups.
#include "eval/score_breakdown.h"

#include <cstdint>

#include "driver/state.h"
#include "eval/evaluate.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "search/iterate.h"
#include "search/search.h"

namespace {

struct GroupChange {
  int mg, eg;
};

// Blends by phase: 62 gives change.mg alone and 0 gives change.eg alone. With phase 31, mg 40 and
// eg 20 the result is (31 * 20 + 31 * 40) / 62 = 30. Phase must lie within 0..62, or one of the
// weights turns negative.
int Comp(int phase, const GroupChange& change) { return ((62 - phase) * change.eg + phase * change.mg) / 62; }

// Each message formats a single score because FormatScoreColumn returns the same static buffer on
// every call; two calls in one message would print one number twice. The side argument is 1 since
// the values are already in White's view.
void SendGroupLine(const char* label, int phase, const GroupChange& white_change, const GroupChange& black_change) {
  const int white_comp = Comp(phase, white_change), black_comp = Comp(phase, black_change);
  // This sums two blends that were truncated separately, so it can differ by 0.01 from a blend of
  // the summed changes.
  EmitText(MessageGeneral, "%s%s  |", label, FormatScoreColumn(white_comp + black_comp, 1));
  EmitText(MessageGeneral, " %s", FormatScoreColumn(white_comp, 1));
  EmitText(MessageGeneral, " %s", FormatScoreColumn(white_change.mg, 1));
  EmitText(MessageGeneral, " %s  |", FormatScoreColumn(white_change.eg, 1));
  EmitText(MessageGeneral, " %s", FormatScoreColumn(black_comp, 1));
  EmitText(MessageGeneral, " %s", FormatScoreColumn(black_change.mg, 1));
  EmitText(MessageGeneral, " %s  |\n", FormatScoreColumn(black_change.eg, 1));
}

// The accumulator change that one side's call makes.
template <typename Call>
GroupChange ChangeOf(SearchBlock* block, Call call) {
  // Nothing is reset here: the accumulators run on from group to group, and only the difference
  // belongs to this call.
  const int mg = block->eval.eval_mg, eg = block->eval.eval_eg;
  call();
  return {block->eval.eval_mg - mg, block->eval.eval_eg - eg};
}

template <typename Call>
void SendSideGroup(SearchBlock* block, const char* label, int phase, Call call) {
  // The named results fix the order, Black's call before White's. As arguments of SendGroupLine
  // the two calls could run in either order on the shared block.
  const GroupChange black_change = ChangeOf(block, [&] { call(black); });
  const GroupChange white_change = ChangeOf(block, [&] { call(white); });
  SendGroupLine(label, phase, white_change, black_change);
}

}  // namespace

int RunScoreCommand(SearchBlock* block, int, char**) {
  // Tested before anything is touched, since the command overwrites the block's accumulators, its
  // ply 1 state and iterate.root_side.
  if (SearchIsBusy()) return CommandNotNow;
  const Color side = game.side_to_move;
  const Position& position = block->position;

  EmitText(MessageGeneral, "note: scores are for the white side\n");
  EmitText(MessageGeneral, "                       ");
  EmitText(MessageGeneral, " +-----------white----------+");
  EmitText(MessageGeneral, "-----------black----------+\n");

  // The material line prints eval_mg itself and not a difference, so it has to start from zero.
  block->eval.eval_mg = block->eval.eval_eg = 0;
  ScoreMaterial(block, side);
  EmitText(MessageGeneral, "material.......%s", FormatScoreColumn(block->eval.eval_mg, 1));
  EmitText(MessageGeneral, "  |    comp     mg      eg   |");
  EmitText(MessageGeneral, "    comp     mg      eg   |\n");

  iterate.root_side = side ^ 1;
  // ScorePosition, ScoreKings and ScoreDevelopment are called with ply 1 below, so that ply needs
  // the state of ply 0.
  block->plies.ply_state[1] = block->plies.ply_state[0];
  DetectTrojanPattern(block);
  int total = ScorePosition(block, 1, side, -99999, 99999);
  // The result is from the mover's view: 150 with Black to move becomes -150 and prints as -1.50.
  if (side == black) total = -total;

  block->eval.eval_mg = block->eval.eval_eg = 0;
  block->eval.king_tropism[black] = block->eval.king_tropism[white] = 0;
  const int weights = position.material_counts[white][0] + position.material_counts[black][0];
  // Capped for Comp: a sum of 70 would give the eg value a weight of -8.
  const int phase = weights < 62 ? weights : 62;

  // The pawn structure, computed afresh; its changes are read from the entry.
  PawnHashEntry& entry = block->eval.pawn_entry;
  entry.score_mg = entry.score_eg = 0;
  ScorePawnStructure(block, black);
  const GroupChange black_pawns = {entry.score_mg, entry.score_eg};
  ScorePawnStructure(block, white);
  // The entry holds the sum of both calls, so White's share is found by subtraction: if Black
  // leaves -30 and White's call brings it to 10, White made 40.
  const GroupChange white_pawns = {entry.score_mg - black_pawns.mg, entry.score_eg - black_pawns.eg};
  SendGroupLine("pawns..........", phase, white_pawns, black_pawns);

  SendSideGroup(block, "passed pawns...", phase, [&](Color s) { ScorePassedPawns(block, s); });
  SendSideGroup(block, "knights........", phase, [&](Color s) { ScoreKnights(block, s); });
  SendSideGroup(block, "bishops........", phase, [&](Color s) { ScoreBishops(block, s); });
  SendSideGroup(block, "rooks..........", phase, [&](Color s) { ScoreRooks(block, s); });
  SendSideGroup(block, "queens.........", phase, [&](Color s) { ScoreQueens(block, s); });
  SendSideGroup(block, "kings..........", phase, [&](Color s) { ScoreKings(block, 1, s); });
  SendSideGroup(block, "development....", phase, [&](Color s) {
    // With a castle_status of 0 the call is skipped, so that side's columns show 0.00.
    if (block->plies.ply_state[1].castle_status[s] != 0) ScoreDevelopment(block, 1, s);
  });

  int races = 0;
  // Races are scored only when one side's count is 0 and the other side has passed files;
  // otherwise the line shows 0.00.
  if ((position.material_counts[white][0] == 0 && entry.passed_files[black]) ||
      (position.material_counts[black][0] == 0 && entry.passed_files[white])) {
    const int before = block->eval.eval_eg;
    ScorePawnRaces(block, side);
    races = block->eval.eval_eg - before;
  }
  EmitText(MessageGeneral, "pawn races.....%s", FormatScoreColumn(races, 1));
  EmitText(MessageGeneral, "  +--------------------------+--------------------------+\n");
  EmitText(MessageGeneral, "total..........%s\n", FormatScoreColumn(total, 1));
  return CommandDone;
}
