// The mate test after a game move, and the full recount of a position that guards the incremental updates.
#include <cinttypes>
#include <cstdio>

#include "board/board.h"
#include "notation/display.h"
#include "notation/emit.h"

int DetectMateOrStalemate(SearchBlock* block, Color side) {
  MoveWord moves[kMaxMovesPerPosition];
  // The returned end equals the start only when the list is empty. The check test then separates
  // mate from stalemate.
  if (CollectLegalMoves(block, 0, side, moves) != moves) return 0;
  return IsInCheck(block, side) ? 2 : 1;
}

bool AuditPosition(SearchBlock* block, const char* label, MoveWord move) {
  static const char* const kColourName[2] = {"black", "white"};
  // Each test records its failure and lets the later ones run, so one call reports all the fields
  // that disagree. The rules state is read from ply 0, so the position must be the one belonging
  // to that ply.
  const Position& p = block->position;
  int failed = 0;

  for (Color colour : {black, white}) {
    // Slot 0 of each colour's bitboards must be the union of that colour's six piece sets.
    Bitboard all = 0;
    for (PieceType type = pawn; type <= king; type++) all |= p.bitboards[colour][type];
    if (all != p.bitboards[colour][0]) {
      EmitText(128, "ERROR %s occupied squares is bad!\n", kColourName[colour]);
      DrawBitboardPair(all, p.bitboards[colour][0]);
      failed = 1;
    }
  }
  const Bitboard bishops_queens = p.bitboards[white][bishop] | p.bitboards[black][bishop] |
                                  p.bitboards[white][queen] | p.bitboards[black][queen];
  if (bishops_queens != p.bishops_queens) {
    EmitText(128, "ERROR bishops_queens is bad!\n");
    DrawBitboardPair(bishops_queens, p.bishops_queens);
    failed = 1;
  }
  const Bitboard rooks_queens = p.bitboards[white][rook] | p.bitboards[black][rook] | p.bitboards[white][queen] |
                                p.bitboards[black][queen];
  if (rooks_queens != p.rooks_queens) {
    EmitText(128, "ERROR rooks_queens is bad!\n");
    DrawBitboardPair(rooks_queens, p.rooks_queens);
    failed = 1;
  }

  // A square held by two sets is set in the union but cancels to 0 in the exclusive or, so any
  // difference betrays an overlap.
  Bitboard union_of_sets = 0, xor_of_sets = 0;
  for (Color colour : {black, white})
    for (PieceType type = pawn; type <= king; type++) {
      union_of_sets |= p.bitboards[colour][type];
      xor_of_sets ^= p.bitboards[colour][type];
    }
  if (union_of_sets != xor_of_sets) {
    EmitText(128, "ERROR two pieces on same square\n");
    failed = 1;
  }

  // Both colours are simply added, so the sign that sets them apart has to be in material_worth.
  // Kings are left out here while RebuildPosition adds theirs, so the two agree only as long as
  // the kings' worths cancel or are zero.
  int material = 0;
  for (Color colour : {black, white})
    for (PieceType type = pawn; type <= queen; type++)
      material += CountBits(p.bitboards[colour][type]) * material_worth[colour][type];
  if (material != p.material_evaluation) {
    EmitText(128, "ERROR  material_evaluation is wrong, good=%d, bad=%d\n", material, p.material_evaluation);
    failed = 1;
  }
  for (Color colour : {black, white}) {
    // Slot 0 of material_counts is a weighted sum without pawns, not a number of men: two knights,
    // two bishops, two rooks and a queen give 6 + 6 + 10 + 9 = 31.
    const int pieces = 3 * CountBits(p.bitboards[colour][knight]) + 3 * CountBits(p.bitboards[colour][bishop]) +
                       5 * CountBits(p.bitboards[colour][rook]) + 9 * CountBits(p.bitboards[colour][queen]);
    if (pieces != p.material_counts[colour][0]) {
      EmitText(128, "ERROR  %s pieces is wrong, good=%d, bad=%d\n", kColourName[colour], pieces,
               p.material_counts[colour][0]);
      failed = 1;
    }
  }
  for (Color colour : {black, white}) {
    const int pawns = CountBits(p.bitboards[colour][pawn]);
    if (pawns != p.material_counts[colour][pawn]) {
      EmitText(128, "ERROR  %s pawns is wrong, good=%d, bad=%d\n", kColourName[colour], pawns,
               p.material_counts[colour][pawn]);
      failed = 1;
    }
  }
  const int occupied = CountBits(Occupied(p));
  if (occupied != p.TotalAllPieces) {
    EmitText(128, "ERROR!  TotalAllPieces is wrong, correct=%d  bad=%d\n", occupied, p.TotalAllPieces);
    failed = 1;
  }

  // The board array and the bitboards are compared in both directions: first every man in the sets
  // must be on the board, then every man on the board must be in its set.
  for (Color colour : {black, white})
    for (PieceType type = pawn; type <= king; type++)
      for (Bitboard set = p.bitboards[colour][type]; set; set &= set - 1) {
        const Square s = FindLowestBit(set);
        if (p.board[s] != CodeOf(colour, type)) {
          EmitText(128, "ERROR!  board[%d]=%d, should be %d\n", s, p.board[s], CodeOf(colour, type));
          failed = 1;
        }
      }
  for (Square s = 0; s < 64; s++) {
    const int code = p.board[s];
    if (code == 0) continue;
    const Color colour = code > 0 ? white : black;
    const int type = code > 0 ? code : -code;
    // The type is tested first because a code beyond king would index past the piece sets. The
    // loop ends at the first mismatch.
    if (type > king || !((p.bitboards[colour][type] >> s) & 1)) {
      EmitText(128, "ERROR!  bitboards/board[%d] don't agree!\n", s);
      failed = 1;
      break;
    }
  }
  // Squares empty in all sets must also be empty on the board.
  for (Square s = 0; s < 64; s++) {
    if ((union_of_sets >> s) & 1) continue;
    if (p.board[s] != 0) {
      EmitText(128, "ERROR!  board[%d]=%d, should be 0\n", s, p.board[s]);
      failed = 1;
    }
  }

  // Both keys are rebuilt from the board array with the same terms RebuildPosition uses. The side
  // to move is not part of hash_key.
  uint64_t hash_key = 0, pawn_hash_key = 0;
  for (Square s = 0; s < 64; s++) {
    const int code = p.board[s];
    const int type = code > 0 ? code : -code;
    if (code == 0 || type > king) continue;
    const Color colour = code > 0 ? white : black;
    hash_key ^= piece_square_keys[colour][type][s];
    if (type == pawn) pawn_hash_key ^= piece_square_keys[colour][type][s];
  }
  const PlyState& state = block->plies.ply_state[0];
  // Target 0 means no en-passant square, so it adds no key.
  if (state.enpassant_target) hash_key ^= enpassant_keys[state.enpassant_target];
  for (Color colour : {black, white}) {
    // A negative status counts as no rights. Keys are folded in for missing rights, not for those
    // held: status 3 adds nothing, status 1 adds the queen-side key, and 0 or less adds both.
    const int status = state.castle_status[colour] > 0 ? state.castle_status[colour] : 0;
    if (!(status & 1)) hash_key ^= castle_keys[colour][0];
    if (!(status & 2)) hash_key ^= castle_keys[colour][1];
  }
  if (hash_key != p.hash_key) {
    EmitText(128, "ERROR!  hash_key is bad.\n");
    failed = 1;
  }
  if (pawn_hash_key != p.pawn_hash_key) {
    EmitText(128, "ERROR!  pawn_hash_key is bad.\n");
    failed = 1;
  }

  // The context below is printed once, after all the tests, and only when one of them failed.
  if (!failed) return true;
  EmitText(MessageAlways, "processor id: cpu-%d\n", block->split.owner_thread);
  EmitText(MessageAlways, "current move:\n");
  DumpMove("move=", move);
  const Position copy = block->position;
  DrawBoard(stdout, copy);
  EmitText(MessageAlways, "called from %s, ply=%d\n", label, 0);
  EmitText(MessageAlways, "node=%" PRIu64 "\n", block->stats.node_count);
  EmitText(MessageAlways, "active path:\n");
  return false;
}
