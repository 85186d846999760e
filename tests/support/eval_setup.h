// Helpers for the evaluation tests: a private block set up from FEN text, the colour
// mirror of a FEN, and term deltas.
#pragma once
#include <cctype>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/records.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "support/position.h"

namespace eval_test {

inline SearchBlock* Block() {
  static SearchBlock* block = CreateSearchBlock();
  return block;
}

// Sets the block to fen with a fresh evaluation state; returns the side to move.
inline Color SetUp(const std::string& fen, SearchBlock* block = Block()) {
  // The evaluation scores any placement, reachable in a game or not.
  Color side = test_support::SetUpFen(fen, block, test_support::FenChecks::kUnchecked);
  block->eval.pawn_entry = PawnHashEntry{};
  block->eval.eval_mg = block->eval.eval_eg = 0;
  block->eval.king_tropism[black] = block->eval.king_tropism[white] = 0;
  block->eval.king_safety_on[black] = block->eval.king_safety_on[white] = 0;
  block->eval.all_pawns = block->position.bitboards[white][pawn] | block->position.bitboards[black][pawn];
  return side;
}

// The same position with colours exchanged: ranks mirrored, men recoloured, side swapped.
inline std::string MirrorFen(const std::string& fen) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() < 4 && start < fen.size()) {
    size_t end = fen.find(' ', start);
    if (end == std::string::npos) end = fen.size();
    if (end > start) fields.push_back(fen.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> ranks;
  size_t from = 0;
  for (size_t slash; (slash = fields[0].find('/', from)) != std::string::npos; from = slash + 1)
    ranks.push_back(fields[0].substr(from, slash - from));
  ranks.push_back(fields[0].substr(from));
  std::string placement;
  for (size_t i = ranks.size(); i-- > 0;) {
    for (char ch : ranks[i])
      placement += std::isalpha(static_cast<unsigned char>(ch))
                       ? static_cast<char>(std::islower(static_cast<unsigned char>(ch)) ? std::toupper(ch)
                                                                                          : std::tolower(ch))
                       : ch;
    if (i) placement += '/';
  }
  std::string castling = fields[2];
  for (char& ch : castling)
    if (std::isalpha(static_cast<unsigned char>(ch)))
      ch = static_cast<char>(std::islower(static_cast<unsigned char>(ch)) ? std::toupper(ch) : std::tolower(ch));
  std::string enpassant = fields[3];
  if (enpassant.size() == 2) enpassant[1] = static_cast<char>('1' + ('8' - enpassant[1]));
  return placement + (fields[1] == "w" ? " b " : " w ") + castling + " " + enpassant + " 0 1";
}

// Score from White's point of view with the full window.
inline int WhiteScore(Color side, int ply = 0, SearchBlock* block = Block()) {
  int score = ScorePosition(block, ply, side, -99999, 99999);
  return side == white ? score : -score;
}

struct Delta {
  int mg, eg;
};

// What a term function adds to the accumulators.
template <typename Call>
Delta TermDelta(Call call, SearchBlock* block = Block()) {
  block->eval.eval_mg = block->eval.eval_eg = 0;
  call(block);
  return {block->eval.eval_mg, block->eval.eval_eg};
}

// The pawn-structure entry of the block's pawns, computed directly.
inline void ComputePawnEntry(SearchBlock* block = Block()) {
  block->eval.pawn_entry = PawnHashEntry{};
  block->eval.pawn_entry.key = block->position.pawn_hash_key;
  ScorePawnStructure(block, black);
  ScorePawnStructure(block, white);
}

}  // namespace eval_test
