// What the board pictures of the annotation writers show of a square.
#pragma once
#include "board/types.h"

// Light when the file and rank numbers (from 0) add up odd: a1 is dark.
inline bool IsLightSquare(Square square) { return ((FileOf(square) + RankOf(square)) & 1) != 0; }

// "KQRBNP" for White's men, "kqrbnp" for Black's; '?' for a code that is no man.
inline char PieceLetter(PieceCode code) {
  constexpr char kLetters[] = "PNBRQK";
  const int type = code > 0 ? code : -code;
  if (type < pawn || type > king) return '?';
  const char letter = kLetters[type - pawn];
  return code > 0 ? letter : static_cast<char>(letter - 'A' + 'a');
}
