/*
 * Tests a position for a draw by repetition or the fifty-move count, and matches the board against
 * a table of king attack patterns. The pattern result goes to the globals trojan_threat and
 * trojan_threat_side, and last_trojan_threat carries it to the next call so that a change can be
 * noticed.
 */
#include "board/board.h"
#include "eval/evaluate.h"
#include "notation/emit.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/search.h"

int32_t last_trojan_threat = 0;

bool TestRuleDraw(SearchBlock* block, Color side) {
  if (block->plies.ply_state[2].rule50_count > 99) return true;
  const uint64_t key = block->position.hash_key;
  for (int i = 0; i < block->repetition.repetition_count[side]; i++)
    if (block->repetition.repetition_keys[side][i] == key) return true;
  return false;
}

namespace {

struct TrojanRow {
  Color king_colour;
  Square corner_a, corner_b;  // the king on either square
  Square minor_square;        // the attacker's knight or bishop
  Color first_pawn_colour;
  Square first_pawn;
  Color second_pawn_colour;
  Square second_pawn;
};

constexpr TrojanRow kTrojanRows[] = {
    {white, G1, H1, G4, white, H3, black, H5},
    {white, A1, B1, B4, white, A3, black, A5},
    {black, G8, H8, G5, black, H6, white, H4},
    {black, A8, B8, B5, black, A6, black, A4},
};

}  // namespace

void DetectTrojanPattern(SearchBlock* block) {
  const Position& p = block->position;
  trojan_threat = 0;
  trojan_threat_side = iterate.root_side;
  for (const TrojanRow& row : kTrojanRows) {
    const Color attacker = row.king_colour ^ 1;
    // In the first row White's king stands on g1 or h1, and Black needs a queen, a rook, a minor
    // piece on g4 and a pawn on h5 against White's pawn on h3.
    const Square k = p.king_square[row.king_colour];
    if (k != row.corner_a && k != row.corner_b) continue;
    if (!p.bitboards[attacker][queen] || !p.bitboards[attacker][rook]) continue;
    if (!((p.bitboards[attacker][knight] | p.bitboards[attacker][bishop]) & set_mask[row.minor_square])) continue;
    if (!(p.bitboards[row.first_pawn_colour][pawn] & set_mask[row.first_pawn])) continue;
    if (!(p.bitboards[row.second_pawn_colour][pawn] & set_mask[row.second_pawn])) continue;
    trojan_threat = 1;
    break;
  }
  // The hash reset runs when the flag flips either way, so scores stored under one setting are not
  // reused under the other.
  if (trojan_threat != last_trojan_threat) {
    if (trojan_threat) EmitText(128, "              trojan check enabled\n");
    EmitText(128, "              clearing hash tables\n");
    ForgetHashScores();
  }
  if (block->plies.ply_state[0].rule50_count > 80) {
    ForgetHashScores();
    EmitText(128, "              clearing hash tables (50 moves fix)\n");
  }
  last_trojan_threat = trojan_threat;
}
