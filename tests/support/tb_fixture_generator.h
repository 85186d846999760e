// Test-only solver of three- and four-man endings by retrograde analysis: exact distance to
// mate for every position of a table, over its own plain index (not the engine's table index),
// with the engine's own move generator for every forward move. The values are written in the
// engine's table index order by SideBytes.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "search/records.h"
#include "support/board_fixture.h"
#include "tablebases/index/indexer.h"

namespace test_support {

// A solved value in plies: 0 draw, p > 0 the side to move mates in p plies (p odd),
// -(p + 1) it is mated in p plies (p even, -1 = mated now).
constexpr int8_t kPlyIllegal = -128;
constexpr int8_t kPlyUnresolved = 126;
constexpr int kLongestPlies = 125;

// The stored byte of a solved value: 127 - n for a mate in n moves, m - 126 for mated in m.
inline int8_t StoredByteOf(int8_t plies) {
  if (plies == kPlyIllegal) return 127;
  if (plies == 0) return 0;
  if (plies > 0) {
    const int n = (plies + 1) / 2;
    return static_cast<int8_t>(n == 127 ? -128 : 127 - n);
  }
  const int m = (-plies - 1) / 2;
  return static_cast<int8_t>(m == 126 ? -127 : m - 126);
}

// Preference of a value for the side to move: quicker wins, then draws, then slower losses.
inline int RankOfPlies(int8_t plies) {
  if (plies > 0) return 1000 - plies;
  if (plies < 0) return -1000 - plies;
  return 0;
}

// The value for the mover of a move to a successor whose side to move has value v.
inline int8_t MoverValueOf(int8_t successor) {
  if (successor == 0) return 0;
  if (successor < 0) return static_cast<int8_t>(-successor);  // loss in p plies: win in p + 1
  return static_cast<int8_t>(-(successor + 2));              // win in p plies: loss in p + 1
}

struct Man {
  Color colour;
  PieceType type;
};

// One table of the generator: its men (White is the first-named side) and its solved values.
struct SolvedTable {
  std::string name;
  std::vector<Man> men;  // men[0] White's king, White's men in name order, Black's king, Black's men
  int black_king = 0;    // position of Black's king in men
  bool pawns = false;
  bool both_pawns = false;  // en-passant states exist
  bool like_men = false;    // two men of one colour and kind
  uint64_t king_squares = 0;  // squares of White's king in the plain index: 10 or 32
  uint64_t states = 0;
  uint64_t values_per_side = 0;  // states of one side to move (and en-passant flag)
  std::vector<int8_t> values;
};

class TableGenerator {
 public:
  explicit TableGenerator(int threads) : threads_(std::max(1, threads)) {}

  // Solves the table and, first, every table that its captures and promotions lead to.
  const SolvedTable& Solve(const std::string& name) {
    auto found = tables_.find(name);
    if (found != tables_.end()) return *found->second;
    auto table = std::make_unique<SolvedTable>();
    Describe(name, *table);
    for (const std::string& next : SuccessorTables(*table)) Solve(next);
    SolveTable(*table);
    return *(tables_[name] = std::move(table));
  }

  const SolvedTable* Find(const std::string& name) const {
    auto found = tables_.find(name);
    return found == tables_.end() ? nullptr : found->second.get();
  }

  // The values of one table side in the engine's index order; 127 where no legal position
  // has the index. Aborts when two positions of different values share an index.
  std::vector<int8_t> SideBytes(const std::string& name, int side) const {
    const SolvedTable& table = *Find(name);
    const TableIndexing* indexing = FindTableIndexing(name.c_str());
    if (!indexing) Fail("no indexers for " + name);
    const uint64_t entries = indexing->entry_count[side];
    std::vector<int8_t> bytes(entries, 127);
    std::vector<uint8_t> written(entries, 0);
    PositionIndexer indexer = side == 0 ? indexing->index_white : indexing->index_black;
    Square squares[kMostMen] = {};
    for (uint64_t state = 0; state < table.states; state++) {
      const int8_t value = table.values[state];
      if (value == kPlyIllegal) continue;
      int stm, ep;
      Decode(table, state, squares, &stm, &ep);
      if (stm != side) continue;
      const int8_t stored = StoredByteOf(value);
      ForEachImage(table, squares, [&](const Square* image) {
        const uint64_t index = IndexOf(table, indexer, image, stm, ep);
        if (index >= entries) Fail(name + ": index past the entry count");
        if (written[index] && bytes[index] != stored) Fail(name + ": two values share one index");
        bytes[index] = stored;
        written[index] = 1;
      });
    }
    return bytes;
  }

  // The solved value of a position given by its men's squares (in the table's men order).
  int8_t ValueOf(const std::string& name, const Square* squares, int stm, int ep) const {
    const SolvedTable& table = *Find(name);
    const int64_t state = Canonical(table, squares, stm, ep);
    return state < 0 ? kPlyIllegal : table.values[state];
  }

  static constexpr int kMostMen = 4;
  // A pawn stands on one of the 48 squares a2..h7.
  static constexpr uint64_t kPawnSquares = 48;
  static constexpr Square kFirstPawnSquare = 8;
  static uint64_t RadixOf(const Man& man) { return man.type == pawn ? kPawnSquares : 64; }

  static void Decode(const SolvedTable& table, uint64_t state, Square* squares, int* stm, int* ep) {
    const int n = static_cast<int>(table.men.size());
    for (int i = n - 1; i >= 1; i--) {
      const uint64_t radix = RadixOf(table.men[i]);
      squares[i] = static_cast<Square>(state % radix + (radix == kPawnSquares ? kFirstPawnSquare : 0));
      state /= radix;
    }
    squares[0] = KingSquareAt(table, static_cast<int>(state % table.king_squares));
    state /= table.king_squares;
    *stm = static_cast<int>(state % 2);
    *ep = static_cast<int>(state / 2);
  }

 private:
  static constexpr int kTriangle[10] = {A1, B1, C1, D1, B2, C2, D2, C3, D3, D4};

  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "table generator: %s\n", why.c_str());
    std::abort();
  }

  static char LetterOf(PieceType type) { return "?pnbrqk"[type]; }
  static PieceType TypeOfLetter(char c) {
    switch (c) {
      case 'p': return pawn;
      case 'n': return knight;
      case 'b': return bishop;
      case 'r': return rook;
      case 'q': return queen;
    }
    Fail(std::string("bad letter ") + c);
  }

  static void Describe(const std::string& name, SolvedTable& table) {
    table.name = name;
    const size_t second = name.find('k', 1);
    if (name[0] != 'k' || second == std::string::npos) Fail("bad table name " + name);
    table.men.push_back({white, king});
    for (size_t i = 1; i < second; i++) table.men.push_back({white, TypeOfLetter(name[i])});
    table.black_king = static_cast<int>(table.men.size());
    table.men.push_back({black, king});
    for (size_t i = second + 1; i < name.size(); i++) table.men.push_back({black, TypeOfLetter(name[i])});
    if (table.men.size() > static_cast<size_t>(kMostMen)) Fail("too many men in " + name);
    bool white_pawns = false, black_pawns = false;
    for (const Man& man : table.men) {
      if (man.type == pawn) (man.colour == white ? white_pawns : black_pawns) = true;
    }
    table.pawns = white_pawns || black_pawns;
    for (size_t i = 1; i < table.men.size(); i++)
      if (table.men[i].colour == table.men[i - 1].colour && table.men[i].type == table.men[i - 1].type)
        table.like_men = true;
    table.both_pawns = white_pawns && black_pawns;
    table.king_squares = table.pawns ? 32 : 10;
    uint64_t states = table.king_squares * 2 * (table.both_pawns ? 2 : 1);
    for (size_t i = 1; i < table.men.size(); i++) states *= RadixOf(table.men[i]);
    table.values_per_side = states / (table.both_pawns ? 4 : 2);
    table.states = states;
  }

  static Square KingSquareAt(const SolvedTable& table, int i) {
    return table.pawns ? static_cast<Square>((i / 4) * 8 + i % 4) : kTriangle[i];
  }
  static int KingSquareIndex(const SolvedTable& table, Square s) {
    if (table.pawns) return FileOf(s) < 4 ? RankOf(s) * 4 + FileOf(s) : -1;
    for (int i = 0; i < 10; i++)
      if (kTriangle[i] == s) return i;
    return -1;
  }

  // The name of a material (White's and Black's men besides the kings, any order) and
  // whether it is stored with colours reversed; "" for bare kings.
  static std::string NameOf(std::vector<PieceType> white_men, std::vector<PieceType> black_men, bool* reversed) {
    auto letters = [](std::vector<PieceType> men) {
      std::sort(men.begin(), men.end(), [](PieceType a, PieceType b) { return a > b; });
      std::string text;
      for (PieceType t : men) text += LetterOf(t);
      return text;
    };
    const std::string w = letters(white_men), b = letters(black_men);
    *reversed = false;
    if (w.empty() && b.empty()) return "";
    // The stronger side comes first in the directory: more men, then heavier ones.
    auto stronger = [](const std::string& x, const std::string& y) {
      if (x.size() != y.size()) return x.size() > y.size();
      const std::string order = "qrbnp";
      for (size_t i = 0; i < x.size(); i++)
        if (x[i] != y[i]) return order.find(x[i]) < order.find(y[i]);
      return true;
    };
    if (stronger(w, b)) return "k" + w + "k" + b;
    *reversed = true;
    return "k" + b + "k" + w;
  }

  static std::vector<std::string> SuccessorTables(const SolvedTable& table) {
    std::vector<std::string> names;
    const int n = static_cast<int>(table.men.size());
    auto add = [&](std::vector<Man> men) {
      std::vector<PieceType> w, b;
      for (const Man& man : men)
        if (man.type != king) (man.colour == white ? w : b).push_back(man.type);
      bool reversed;
      const std::string name = NameOf(w, b, &reversed);
      if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (int i = 0; i < n; i++) {
      if (table.men[i].type == king) continue;
      std::vector<Man> without = table.men;
      without.erase(without.begin() + i);
      add(without);
      // A promotion, with or without a capture.
      for (int j = 0; j < n; j++) {
        if (table.men[j].type != pawn) continue;
        for (PieceType promote : {knight, bishop, rook, queen}) {
          std::vector<Man> promoted = table.men;
          promoted[j].type = promote;
          add(promoted);
          if (i != j && table.men[i].colour != table.men[j].colour) {
            promoted.erase(promoted.begin() + i);
            add(promoted);
          }
        }
      }
    }
    return names;
  }

  // ---- symmetry and the plain index ----

  static Square MirrorFile(Square s) { return s ^ 7; }
  static Square MirrorRank(Square s) { return s ^ 56; }
  static Square Reflect(Square s) { return static_cast<Square>(FileOf(s) * 8 + RankOf(s)); }

  // Sorts the squares of men of one colour and kind, so that a position has one image.
  static void SortLikeMen(const SolvedTable& table, Square* squares) {
    const int n = static_cast<int>(table.men.size());
    for (int i = 1; i < n; i++)
      for (int j = i; j > 0 && table.men[j].colour == table.men[j - 1].colour &&
                      table.men[j].type == table.men[j - 1].type && squares[j] < squares[j - 1];
           j--)
        std::swap(squares[j], squares[j - 1]);
  }

  static uint64_t StateOf(const SolvedTable& table, const Square* squares, int stm, int ep) {
    uint64_t state = static_cast<uint64_t>(ep) * 2 + static_cast<uint64_t>(stm);
    state = state * table.king_squares + static_cast<uint64_t>(KingSquareIndex(table, squares[0]));
    for (size_t i = 1; i < table.men.size(); i++) {
      const uint64_t radix = RadixOf(table.men[i]);
      state = state * radix + static_cast<uint64_t>(squares[i] - (radix == kPawnSquares ? kFirstPawnSquare : 0));
    }
    return state;
  }

  // The plain index of the one image of the position that the index holds.
  static int64_t Canonical(const SolvedTable& table, const Square* input, int stm, int ep) {
    const int n = static_cast<int>(table.men.size());
    Square squares[kMostMen] = {};
    // File and rank mirrors are one exclusive-or of the square.
    const int mask = (FileOf(input[0]) >= 4 ? 7 : 0) | (!table.pawns && RankOf(input[0]) >= 4 ? 56 : 0);
    for (int i = 0; i < n; i++) squares[i] = input[i] ^ mask;
    if (!table.pawns) {
      if (RankOf(squares[0]) > FileOf(squares[0]))
        for (int i = 0; i < n; i++) squares[i] = Reflect(squares[i]);
      if (RankOf(squares[0]) == FileOf(squares[0])) {
        Square reflected[kMostMen] = {};
        for (int i = 0; i < n; i++) reflected[i] = Reflect(squares[i]);
        if (table.like_men) {
          SortLikeMen(table, squares);
          SortLikeMen(table, reflected);
        }
        if (std::lexicographical_compare(reflected + 1, reflected + n, squares + 1, squares + n))
          std::copy(reflected, reflected + n, squares);
      }
    }
    if (table.like_men) SortLikeMen(table, squares);
    return static_cast<int64_t>(StateOf(table, squares, stm, ep));
  }

  // Calls visit with every image of the position under the board's symmetries.
  template <typename Visit>
  static void ForEachImage(const SolvedTable& table, const Square* squares, Visit visit) {
    const int n = static_cast<int>(table.men.size());
    const int images = table.pawns ? 2 : 8;
    Square image[kMostMen];
    for (int g = 0; g < images; g++) {
      for (int i = 0; i < n; i++) {
        Square s = squares[i];
        if (g & 1) s = MirrorFile(s);
        if (g & 2) s = MirrorRank(s);
        if (g & 4) s = Reflect(s);
        image[i] = s;
      }
      visit(image);
    }
  }

  static uint64_t IndexOf(const SolvedTable& table, PositionIndexer indexer, const Square* squares, int stm, int ep) {
    TablePieceList lists[2] = {};
    int used[2][7] = {};
    constexpr int kFirstSlot[7] = {0, 0, 3, 6, 9, 12, 15};
    for (size_t i = 0; i < table.men.size(); i++) {
      const Man& man = table.men[i];
      const int list = man.colour == white ? 0 : 1;
      lists[list].squares[kFirstSlot[man.type] + used[list][man.type]++] = squares[i];
    }
    int ep_square = 127;
    if (ep) {
      uint64_t occupied = 0;
      for (size_t i = 0; i < table.men.size(); i++) occupied |= Bitboard{1} << squares[i];
      const int pushed = EnPassantPawn(table, squares, stm, occupied);
      ep_square = squares[pushed] + (table.men[pushed].colour == white ? -8 : 8);
    }
    return indexer(lists[0], lists[1], ep_square, 0);
  }

  // ---- positions on the engine's board ----

  // The men of the side not to move that just double-stepped beside an enemy pawn: its index
  // in men, or -1 when the state cannot be one with an en-passant capture.
  static int EnPassantPawn(const SolvedTable& table, const Square* squares, int stm, const uint64_t occupied) {
    const Color mover = stm == 0 ? white : black;
    const Color pushed = mover ^ 1;
    const int rank = pushed == white ? 3 : 4;
    const int back = pushed == white ? -8 : 8;
    for (size_t i = 0; i < table.men.size(); i++) {
      const Man& man = table.men[i];
      if (man.colour != pushed || man.type != pawn || RankOf(squares[i]) != rank) continue;
      const Square passed = squares[i] + back, start = squares[i] + 2 * back;
      if (occupied & ((Bitboard{1} << passed) | (Bitboard{1} << start))) continue;
      for (size_t j = 0; j < table.men.size(); j++) {
        const Man& other = table.men[j];
        if (other.colour == mover && other.type == pawn && RankOf(squares[j]) == rank &&
            (squares[j] == squares[i] - 1 || squares[j] == squares[i] + 1) &&
            RankOf(squares[j]) == RankOf(squares[i]))
          return static_cast<int>(i);
      }
    }
    return -1;
  }

  // ---- solving ----

  struct Work {
    std::vector<std::atomic<uint8_t>> counts;  // within-table successors not yet known as lost for the mover
    std::vector<int8_t> exits;                 // best value of the captures and promotions, or unresolved
  };

  template <typename Body>
  void RunParallel(uint64_t total, Body body) {
    std::atomic<uint64_t> next{0};
    constexpr uint64_t kChunk = 1 << 14;
    auto worker = [&](int thread) {
      for (;;) {
        const uint64_t start = next.fetch_add(kChunk);
        if (start >= total) break;
        body(thread, start, std::min(total, start + kChunk));
      }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < threads_; t++) threads.emplace_back(worker, t);
    worker(0);
    for (auto& t : threads) t.join();
  }

  // The value of a position after a capture or promotion, for its side to move.
  int8_t ExitValue(const SearchBlock* block, Color to_move) const {
    const Position& p = block->position;
    std::vector<PieceType> men[2];
    for (Color c : {black, white})
      for (PieceType t = pawn; t <= queen; t++)
        for (int k = CountBits(p.bitboards[c][t]); k > 0; k--) men[c].push_back(t);
    bool reversed;
    const std::string name = NameOf(men[white], men[black], &reversed);
    if (name.empty()) return 0;
    const SolvedTable* table = Find(name);
    if (!table) Fail("missing table " + name);
    Square squares[kMostMen] = {};
    const int n = static_cast<int>(table->men.size());
    // Men of the table in its order, taken from the board with colours exchanged when reversed.
    for (int i = 0; i < n; i++) {
      const Man& man = table->men[i];
      const Color colour = reversed ? man.colour ^ 1 : man.colour;
      Bitboard set = p.bitboards[colour][man.type];
      for (int skip = 0; skip < i; skip++)
        if (table->men[skip].colour == man.colour && table->men[skip].type == man.type) set &= set - 1;
      const Square s = FindLowestBit(set);
      squares[i] = reversed ? MirrorRank(s) : s;
    }
    const int stm = (to_move == white) != reversed ? 0 : 1;
    const int64_t state = Canonical(*table, squares, stm, 0);
    const int8_t value = table->values[state];
    if (value == kPlyIllegal) Fail("illegal successor in " + name);
    return value;
  }

  void SolveTable(SolvedTable& table) {
    table.values.assign(table.states, kPlyIllegal);
    Work work;
    work.counts = std::vector<std::atomic<uint8_t>>(table.states);
    work.exits.assign(table.states, kPlyUnresolved);
    std::vector<SearchBlock*> blocks(threads_);
    for (auto& b : blocks) b = CreateSearchBlock();
    RunParallel(table.states, [&](int thread, uint64_t start, uint64_t end) {
      for (uint64_t state = start; state < end; state++) Survey(table, work, blocks[thread], state);
    });
    for (auto* b : blocks) DestroySearchBlock(b);

    // Levels go on while some state may still settle at them.
    std::atomic<int> highest{0};
    auto note = [&](int8_t value) {
      const int plies = value > 0 ? value : value == kPlyUnresolved || value == kPlyIllegal ? 0 : -value - 1;
      int seen = highest.load(std::memory_order_relaxed);
      while (plies > seen && !highest.compare_exchange_weak(seen, plies)) {
      }
    };
    RunParallel(table.states, [&](int, uint64_t start, uint64_t end) {
      int8_t top = 0;
      for (uint64_t state = start; state < end; state++) {
        const int8_t v = table.values[state] != kPlyUnresolved ? table.values[state] : work.exits[state];
        if (v != kPlyUnresolved && v != kPlyIllegal && RankOfPlies(v) != 0 && std::abs(v) > std::abs(top)) top = v;
      }
      note(top);
    });
    for (int plies = 0; plies <= kLongestPlies + 1 && plies <= highest.load() + 1; plies++) {
      const bool win_level = plies % 2 == 1;
      const int8_t code = static_cast<int8_t>(win_level ? plies : -(plies + 1));
      RunParallel(table.states, [&](int, uint64_t start, uint64_t end) {
        if (win_level)
          for (uint64_t state = start; state < end; state++)
            if (work.exits[state] == code) Settle(table.values[state], code);
        for (uint64_t state = start; state < end; state++)
          if (table.values[state] == code) {
            Propagate(table, work, state, plies);
            note(static_cast<int8_t>(win_level ? -(plies + 2) : plies + 1));
          }
      });
    }
    for (int8_t& value : table.values)
      if (value == kPlyUnresolved) value = 0;
  }

  static bool Settle(int8_t& value, int8_t code) {
    std::atomic_ref<int8_t> cell(value);
    int8_t expected = kPlyUnresolved;
    return cell.compare_exchange_strong(expected, code);
  }

  // Forward moves of one state: legality, mate and stalemate, the captures and promotions,
  // and the number of distinct states the other moves lead to.
  void Survey(SolvedTable& table, Work& work, SearchBlock* block, uint64_t state) {
    Square squares[kMostMen] = {};
    int stm, ep;
    Decode(table, state, squares, &stm, &ep);
    const int n = static_cast<int>(table.men.size());
    if (KingSquareIndex(table, squares[0]) < 0 || Canonical(table, squares, stm, ep) != static_cast<int64_t>(state))
      return;
    uint64_t occupied = 0;
    for (int i = 0; i < n; i++) {
      const Bitboard bit = Bitboard{1} << squares[i];
      if (occupied & bit) return;
      occupied |= bit;
      if (table.men[i].type == pawn && (RankOf(squares[i]) == 0 || RankOf(squares[i]) == 7)) return;
    }
    int ep_target = 0;
    if (ep) {
      const int pushed = EnPassantPawn(table, squares, stm, occupied);
      if (pushed < 0) return;
      ep_target = squares[pushed] + (table.men[pushed].colour == white ? -8 : 8);
    }
    PieceCode codes[kMostMen];
    for (int i = 0; i < n; i++) codes[i] = CodeOf(table.men[i].colour, table.men[i].type);
    PlaceMen(block, codes, squares, n, ep_target);
    const Color mover = stm == 0 ? white : black;
    if (IsInCheck(block, mover ^ 1)) return;

    MoveWord moves[kMaxMovesPerPosition];
    MoveWord* end = CollectQuietMoves(block, 1, mover, CollectCaptures(block, 1, mover, moves));
    int legal = 0;
    int8_t best_exit = kPlyUnresolved;
    uint64_t successors[kMaxMovesPerPosition];
    int successor_count = 0;
    for (MoveWord* m = moves; m < end; m++) {
      ApplyMove(block, 1, *m, mover);
      if (IsInCheck(block, mover)) {
        RetractMove(block, 1, *m, mover);
        continue;
      }
      legal++;
      if (IsCaptureOrPromotion(*m)) {
        const int8_t value = MoverValueOf(ExitValue(block, mover ^ 1));
        if (best_exit == kPlyUnresolved || RankOfPlies(value) > RankOfPlies(best_exit)) best_exit = value;
      } else {
        Square next[kMostMen];
        std::copy(squares, squares + n, next);
        for (int i = 0; i < n; i++)
          if (next[i] == MoveFrom(*m)) next[i] = MoveTo(*m);
        int next_ep = 0;
        if (table.both_pawns && MovePiece(*m) == pawn && std::abs(MoveTo(*m) - MoveFrom(*m)) == 16) {
          uint64_t after = (occupied & ~(Bitboard{1} << MoveFrom(*m))) | (Bitboard{1} << MoveTo(*m));
          next_ep = EnPassantPawn(table, next, stm ^ 1, after) >= 0;
        }
        successors[successor_count++] = static_cast<uint64_t>(Canonical(table, next, stm ^ 1, next_ep));
      }
      RetractMove(block, 1, *m, mover);
    }
    std::sort(successors, successors + successor_count);
    const int distinct = static_cast<int>(std::unique(successors, successors + successor_count) - successors);
    work.exits[state] = best_exit;
    work.counts[state].store(static_cast<uint8_t>(distinct), std::memory_order_relaxed);
    if (legal == 0)
      table.values[state] = IsInCheck(block, mover) ? static_cast<int8_t>(-1) : static_cast<int8_t>(0);
    else if (distinct == 0)
      table.values[state] = best_exit;
    else
      table.values[state] = kPlyUnresolved;
  }

  // The states from which a move of the side not to move leads to the state (no captures, no
  // promotions), each once.
  int Predecessors(const SolvedTable& table, uint64_t state, uint64_t* out) const {
    Square squares[kMostMen] = {};
    int stm, ep;
    Decode(table, state, squares, &stm, &ep);
    const int n = static_cast<int>(table.men.size());
    const Color moved = stm == 0 ? black : white;  // the side that made the last move
    uint64_t occupied = 0;
    for (int i = 0; i < n; i++) occupied |= Bitboard{1} << squares[i];
    int count = 0;
    auto consider = [&](int man, Square from) {
      Square before[kMostMen];
      std::copy(squares, squares + n, before);
      before[man] = from;
      const uint64_t occupied_before = (occupied & ~(Bitboard{1} << squares[man])) | (Bitboard{1} << from);
      for (int before_ep = 0; before_ep <= (table.both_pawns ? 1 : 0); before_ep++) {
        if (before_ep && EnPassantPawn(table, before, stm ^ 1, occupied_before) < 0) continue;
        const int64_t p = Canonical(table, before, stm ^ 1, before_ep);
        if (table.values[p] == kPlyIllegal) continue;
        out[count++] = static_cast<uint64_t>(p);
      }
    };
    auto empty = [&](int s) { return s >= 0 && s < 64 && !(occupied & (Bitboard{1} << s)); };
    constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    auto step = [](Square s, int df, int dr) {
      const int f = FileOf(s) + df, r = RankOf(s) + dr;
      return f < 0 || f > 7 || r < 0 || r > 7 ? -1 : r * 8 + f;
    };
    for (int i = 0; i < n; i++) {
      const Man& man = table.men[i];
      if (man.colour != moved) continue;
      const Square s = squares[i];
      if (ep) {
        // Only the double step that made the en-passant state leads here.
        if (man.type != pawn) continue;
        const int back = moved == white ? -8 : 8;
        if (RankOf(s) != (moved == white ? 3 : 4) || !empty(s + back) || !empty(s + 2 * back)) continue;
        if (EnPassantPawn(table, squares, stm, occupied) != i) continue;
        consider(i, s + 2 * back);
        continue;
      }
      switch (man.type) {
        case king:
          for (const auto& d : kKingSteps)
            if (int t = step(s, d[0], d[1]); t >= 0 && empty(t)) consider(i, t);
          break;
        case knight:
          for (const auto& d : kKnightSteps)
            if (int t = step(s, d[0], d[1]); t >= 0 && empty(t)) consider(i, t);
          break;
        case bishop:
        case rook:
        case queen:
          for (int d = 0; d < 8; d++) {
            const bool diagonal = d % 2 == 1;
            if ((man.type == bishop && !diagonal) || (man.type == rook && diagonal)) continue;
            for (int t = step(s, kKingSteps[d][0], kKingSteps[d][1]); t >= 0 && empty(t);
                 t = step(t, kKingSteps[d][0], kKingSteps[d][1]))
              consider(i, t);
          }
          break;
        case pawn: {
          const int back = moved == white ? -8 : 8;
          const int from = s + back;
          if (RankOf(from) >= 1 && RankOf(from) <= 6 && empty(from)) {
            consider(i, from);
            // A double step from the start rank, unless it would have given an en-passant state.
            const bool on_fourth = RankOf(s) == (moved == white ? 3 : 4);
            if (on_fourth && empty(from + back) &&
                !(table.both_pawns && EnPassantPawn(table, squares, stm, occupied) == i))
              consider(i, from + back);
          }
          break;
        }
      }
    }
    std::sort(out, out + count);
    return static_cast<int>(std::unique(out, out + count) - out);
  }

  // A state settled at this many plies passes its value on to the states before it.
  void Propagate(SolvedTable& table, Work& work, uint64_t state, int plies) {
    uint64_t before[kMaxMovesPerPosition];
    const int count = Predecessors(table, state, before);
    for (int i = 0; i < count; i++) {
      const uint64_t p = before[i];
      if (plies % 2 == 0) {
        Settle(table.values[p], static_cast<int8_t>(plies + 1));
        continue;
      }
      if (work.counts[p].fetch_sub(1, std::memory_order_acq_rel) != 1) continue;
      const int8_t exit = work.exits[p];
      if (exit != kPlyUnresolved && exit >= 0) continue;  // a capture draws or wins
      int loss_plies = plies + 1;
      if (exit != kPlyUnresolved) loss_plies = std::max(loss_plies, -exit - 1);
      Settle(table.values[p], static_cast<int8_t>(-(loss_plies + 1)));
    }
  }

  int threads_;
  std::map<std::string, std::unique_ptr<SolvedTable>> tables_;
};

}  // namespace test_support
