// Test-only set-up of tablebase piece lists from text such as "Ke1 Pe2 Nb1".
#pragma once
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tablebases/index/indexer.h"

namespace test_support {

constexpr int kUnusedSlot = -1;

inline int SlotBaseOfLetter(char letter) {
  switch (letter) {
    case 'P': return 0;
    case 'N': return 3;
    case 'B': return 6;
    case 'R': return 9;
    case 'Q': return 12;
    case 'K': return 15;
    default: throw std::invalid_argument(std::string("no man letter: ") + letter);
  }
}

inline int SquareOfText(const char* text) {
  if (text[0] < 'a' || text[0] > 'h' || text[1] < '1' || text[1] > '8')
    throw std::invalid_argument(std::string("no square: ") + text);
  return (text[1] - '1') * 8 + (text[0] - 'a');
}

// The men of one colour, each kind in its slots in the order written; unused slots hold -1.
inline TablePieceList PieceListOf(const char* men) {
  TablePieceList list;
  for (int32_t& s : list.squares) s = kUnusedSlot;
  for (const char* p = men; *p;) {
    if (*p == ' ') {
      p++;
      continue;
    }
    int slot = SlotBaseOfLetter(p[0]);
    while (list.squares[slot] != kUnusedSlot) slot++;
    list.squares[slot] = SquareOfText(p + 1);
    p += 3;
  }
  return list;
}

// The indexers of a table that must be built.
inline const TableIndexing& IndexingOf(const char* table) {
  const TableIndexing* indexing = FindTableIndexing(table);
  if (indexing == nullptr) throw std::invalid_argument(std::string("no indexers for ") + table);
  return *indexing;
}

}  // namespace test_support
