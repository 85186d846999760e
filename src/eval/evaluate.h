// The static evaluation: the frame and every group of terms. Scores are built from White's
// point of view in block->eval.eval_mg / eval_eg; ScorePosition turns them to the side to move's.
#pragma once
#include <cstdint>

#include "board/types.h"
#include "board/search_block.h"
#include "platform/bitscan.h"

// Set before each search: 1 when the attack pattern that the "trojan horse threat" weight
// punishes was found; the weight falls on the king of trojan_threat_side, the side to move at
// the root of that search.
extern int32_t trojan_threat;
extern Color trojan_threat_side;

// Rows: rooks and queens balance; columns: minor pieces balance (see ScorePosition).
extern int32_t ImbalanceTable[9][9];
void ResetImbalanceTable();
// Every entry times percent / 100 ("scale").
void ScaleImbalanceTable(int percent);

// [shelter defects][king tropism]; rebuilt after every change of a personality term.
extern int32_t KingSafetyTable[16][16];
void BuildKingSafetyTable();

// The full score from the side to move's point of view; alpha and beta only feed the lazy
// exit (pass -99999, 99999 for the full score). ply selects the castling and 50-move state.
int ScorePosition(SearchBlock* block, int ply, Color side_to_move, int alpha, int beta);

// The facts of the piece counts (search_block.h): computed afresh, and as the evaluation
// takes them, from the block's slot for the counts when it holds them (else computed there).
MaterialFacts ComputeMaterialFacts(const Position& position);
const MaterialFacts& MaterialFactsOf(SearchBlock* block);

// Material: one side's piece-count term, and both sides' with the material sum, the
// side-to-move bonus and the imbalance entry.
void ScorePieceCounts(SearchBlock* block, Color side);
void ScoreMaterial(SearchBlock* block, Color side_to_move);

// Pawn structure into block->eval.pawn_entry (scores, shelters, pawn and passed files); sets the
// entry's key to the position's pawn key, so the block never keeps fields under another key.
void ScorePawnStructure(SearchBlock* block, Color side);

// Passed pawns and pawn races.
void ScorePassedPawns(SearchBlock* block, Color side);
// ScorePassedPawns for each side that has a passed pawn, in one call.
void ScoreBothSidesPassedPawns(SearchBlock* block);
void ScorePawnRaces(SearchBlock* block, Color side_to_move);

// Pieces, kings and development.
void ScoreKnights(SearchBlock* block, Color side);
void ScoreBishops(SearchBlock* block, Color side);
void ScoreRooks(SearchBlock* block, Color side);
void ScoreQueens(SearchBlock* block, Color side);
// The four above in one pass over the side's shared facts.
void ScorePieces(SearchBlock* block, Color side);
// ScorePieces for Black and White in one call.
void ScoreBothSidesPieces(SearchBlock* block);
void ScoreKings(SearchBlock* block, int ply, Color side);
// ScoreKings for Black, then White, in one call.
void ScoreBothSidesKings(SearchBlock* block, int ply);
void ScoreDevelopment(SearchBlock* block, int ply, Color side);

// Drawish endings.
int CanWinPieceEnding(SearchBlock* block, Color side, Color other);
int CanWinRookPawnEnding(SearchBlock* block, Color side, Color other, Color side_to_move);
void ScoreLoneKing(SearchBlock* block, Color side);

// Number of squares in a set. The evaluation counts at every node: the processor's own count
// where the build has it, else a branch-free one, since a per-bit loop or the library call
// that stands in for the instruction would cost more than the term it serves.
inline int CountSquares(Bitboard set) {
#if defined(__POPCNT__)
  return CountBits(set);
#else
  set = set - ((set >> 1) & 0x5555555555555555ull);
  set = (set & 0x3333333333333333ull) + ((set >> 2) & 0x3333333333333333ull);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((set * 0x0101010101010101ull) >> 56);
#endif
}

// The larger of the file and the rank distance, worked out once for every pair of squares:
// the evaluation asks at every node, several times per man.
inline constexpr int kBoardSquares = 64;
struct SquareDistanceTable {
  uint8_t by_pair[kBoardSquares][kBoardSquares];
};
constexpr SquareDistanceTable MakeSquareDistanceTable() {
  SquareDistanceTable table{};
  for (Square a = 0; a < kBoardSquares; a++)
    for (Square b = 0; b < kBoardSquares; b++) {
      int files = FileOf(a) - FileOf(b), ranks = RankOf(a) - RankOf(b);
      if (files < 0) files = -files;
      if (ranks < 0) ranks = -ranks;
      table.by_pair[a][b] = static_cast<uint8_t>(files > ranks ? files : ranks);
    }
  return table;
}
inline constexpr SquareDistanceTable kSquareDistances = MakeSquareDistanceTable();

inline int SquareDistance(Square a, Square b) { return kSquareDistances.by_pair[a][b]; }
