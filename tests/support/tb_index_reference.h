// Test-only reference of the tablebase position index: the rules of each kind of table written
// out with loops over squares and men, with their own square numbering, king pairs and offsets.
// It encodes a position, decodes an index back into the position it stands for, tests legality
// and gives the board images, so that tests can check the straight-line indexers against it.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tablebases/index/indexer.h"
#include "tablebases/index/table_names.h"

namespace test_support::tb_ref {

constexpr int kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5;
constexpr int kNone = 127;  // no en-passant square
constexpr int kPawnTables = 0, kPawnlessTables = 1;

inline int File(int s) { return s & 7; }
inline int Rank(int s) { return s >> 3; }
inline bool Adjacent(int a, int b) { return std::abs(File(a) - File(b)) <= 1 && std::abs(Rank(a) - Rank(b)) <= 1; }
inline uint64_t Binomial(uint64_t n, int k) {
  if (n < static_cast<uint64_t>(k)) return 0;
  uint64_t r = 1;
  for (int i = 0; i < k; i++) r = r * (n - i) / (i + 1);
  return r;
}

// ---------------------------------------------------------------- tables and material
struct Material {
  int men[2][6] = {};  // [list][piece type]: list 0 the first-named side
  int Count(int list) const { return men[list][1] + men[list][2] + men[list][3] + men[list][4] + men[list][5]; }
  bool Pawns() const { return men[0][kPawn] + men[1][kPawn] > 0; }
  bool SameMen() const { return std::equal(men[0] + 1, men[0] + 6, men[1] + 1); }
};

inline Material MaterialOfName(const char* name) {
  Material m;
  int list = -1;
  for (const char* p = name; *p; p++) {
    if (*p == 'k') {
      list++;
      continue;
    }
    const char* letters = " pnbrq";
    const char* at = std::strchr(letters, *p);
    if (at == nullptr || list < 0) throw std::invalid_argument(name);
    m.men[list][at - letters]++;
  }
  return m;
}

inline int TableNumber(const char* name) {
  for (int t = 1; t <= kTableCount; t++)
    if (std::strcmp(kTableNames[t].text, name) == 0) return t;
  throw std::invalid_argument(std::string("no table ") + name);
}

// ---------------------------------------------------------------- positions
// A position of a table: the kings and each list's men by type in slot order, and an en-passant
// square (the square passed over) or kNone. Squares are those the indexer is given.
struct Position {
  int king[2] = {0, 0};
  int men[2][6][3] = {};
  int enpassant = kNone;
};

inline TablePieceList ListOf(const Material& m, const Position& p, int list) {
  TablePieceList l;
  for (int32_t& s : l.squares) s = -1;
  l.squares[15] = p.king[list];
  for (int t = kPawn; t <= kQueen; t++)
    for (int i = 0; i < m.men[list][t]; i++) l.squares[3 * (t - 1) + i] = p.men[list][t][i];
  return l;
}

inline Position PositionOfLists(const Material& m, const TablePieceList& first, const TablePieceList& second,
                                int enpassant) {
  Position p;
  const TablePieceList* lists[2] = {&first, &second};
  for (int l = 0; l < 2; l++) {
    p.king[l] = lists[l]->squares[15];
    for (int t = kPawn; t <= kQueen; t++)
      for (int i = 0; i < m.men[l][t]; i++) p.men[l][t][i] = lists[l]->squares[3 * (t - 1) + i];
  }
  p.enpassant = enpassant;
  return p;
}

template <class F>
inline Position MapSquares(const Material& m, const Position& p, F f) {
  Position q = p;
  for (int l = 0; l < 2; l++) {
    q.king[l] = f(p.king[l]);
    for (int t = kPawn; t <= kQueen; t++)
      for (int i = 0; i < m.men[l][t]; i++) q.men[l][t][i] = f(p.men[l][t][i]);
  }
  if (p.enpassant != kNone) q.enpassant = f(p.enpassant);
  return q;
}

// Same men, each kind's slots in reverse order.
inline Position ReversedSlots(const Material& m, const Position& p) {
  Position q = p;
  for (int l = 0; l < 2; l++)
    for (int t = kPawn; t <= kQueen; t++) std::reverse(q.men[l][t], q.men[l][t] + m.men[l][t]);
  return q;
}

// The eight symmetries of the board; 0 is the identity, 4 the reflection in the a1-h8 diagonal.
inline int Symmetry(int which, int s) {
  int f = File(s), r = Rank(s);
  if (which & 4) std::swap(f, r);
  if (which & 1) f = 7 - f;
  if (which & 2) r = 7 - r;
  return r * 8 + f;
}

inline bool Attacks(int type, bool pawn_up, int from, int to, uint64_t occupied) {
  const int df = File(to) - File(from), dr = Rank(to) - Rank(from);
  const int af = std::abs(df), ar = std::abs(dr);
  switch (type) {
    case kPawn: return af == 1 && dr == (pawn_up ? 1 : -1);
    case kKnight: return (af == 1 && ar == 2) || (af == 2 && ar == 1);
    default: break;
  }
  const bool diagonal = af == ar && af > 0, straight = (af == 0) != (ar == 0);
  if (!((type == kBishop && diagonal) || (type == kRook && straight) || (type == kQueen && (diagonal || straight))))
    return false;
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int s = from + sr * 8 + sf; s != to; s += sr * 8 + sf)
    if (occupied >> s & 1) return false;
  return true;
}

// A legal position of the table with `side` to move, the first list's pawns running towards
// rank 8: men on their own squares, pawns on ranks 2-7, kings apart, the side not to move not in
// check; with an en-passant square the pushed pawn stands beyond it, the square and the pawn's
// start are empty, and a pawn of the side to move stands beside the pushed one.
inline bool IsLegal(const Material& m, const Position& p, int side) {
  uint64_t occupied = 0;
  auto put = [&](int s) {
    if (s < 0 || s > 63 || (occupied >> s & 1)) return false;
    occupied |= uint64_t{1} << s;
    return true;
  };
  if (!put(p.king[0]) || !put(p.king[1]) || Adjacent(p.king[0], p.king[1])) return false;
  for (int l = 0; l < 2; l++)
    for (int t = kPawn; t <= kQueen; t++)
      for (int i = 0; i < m.men[l][t]; i++) {
        const int s = p.men[l][t][i];
        if (!put(s) || (t == kPawn && (s < 8 || s > 55))) return false;
      }
  const int waiting = 1 - side;
  for (int t = kPawn; t <= kQueen; t++)
    for (int i = 0; i < m.men[side][t]; i++)
      if (Attacks(t, side == 0, p.men[side][t][i], p.king[waiting], occupied)) return false;
  if (p.enpassant == kNone) return true;
  const int e = p.enpassant;
  if (e < 0 || e > 63) return false;
  const int step = side == 0 ? 8 : -8;  // the mover's pawns' step
  if (Rank(e) != (side == 0 ? 5 : 2)) return false;
  const int pushed = e - step, origin = e + step;
  if ((occupied >> e & 1) || (occupied >> origin & 1)) return false;
  bool pushed_there = false, beside = false;
  for (int i = 0; i < m.men[waiting][kPawn]; i++) pushed_there |= p.men[waiting][kPawn][i] == pushed;
  for (int i = 0; i < m.men[side][kPawn]; i++) {
    const int s = p.men[side][kPawn][i];
    beside |= Rank(s) == Rank(pushed) && std::abs(File(s) - File(pushed)) == 1;
  }
  return pushed_there && beside;
}

// ---------------------------------------------------------------- square numbering
// Squares a man of enumeration type t may take against the king (not to move) on k.
inline bool Allowed(int t, int k, int s) {
  if (s == k) return false;
  if (t <= 1 && (s < 8 || s > 55)) return false;
  const int df = std::abs(File(k) - File(s)), dr = Rank(k) - Rank(s), ar = std::abs(dr);
  switch (t) {
    case 1: return !(dr == 1 && df == 1);
    case 2: return !((df == 1 && ar == 2) || (df == 2 && ar == 1));
    case 3: return !(df == 1 && ar == 1);
    case 4: return df + ar != 1;
    case 5: return !(df <= 1 && ar <= 1);
    default: return true;
  }
}
// A lead man's number: allowed squares below s, the own king's square not counted.
inline int Number(int t, int other_king, int king, int s) {
  int n = 0;
  for (int x = 0; x < s; x++) n += Allowed(t, other_king, x) && x != king;
  return n;
}
inline int Available(int t, int other_king, int king) { return Number(t, other_king, king, 64); }
inline int SquareOfNumber(int t, int other_king, int king, int number) {
  for (int x = 0; x < 64; x++)
    if (Allowed(t, other_king, x) && x != king && number-- == 0) return x;
  return -1;
}

struct Pairs {
  std::vector<std::pair<int, int>> list[2];
  int number[2][64][64];
  Pairs() {
    for (int kind = 0; kind < 2; kind++)
      for (int r = 0; r < 64; r++)
        for (int c = 0; c < 64; c++) {
          number[kind][r][c] = -1;
          if (r == c || Adjacent(r, c)) continue;
          if (kind == kPawnTables ? File(r) > 3 : !(File(r) <= 3 && Rank(r) <= File(r))) continue;
          if (kind == kPawnlessTables && File(r) == Rank(r) && File(c) < Rank(c)) continue;
          number[kind][r][c] = static_cast<int>(list[kind].size());
          list[kind].push_back({r, c});
        }
  }
};
inline const Pairs& KingPairs() {
  static const Pairs pairs;
  return pairs;
}

// Lead groups: (enumeration type, count), in any order; the count of placements is a product.
using LeadShape = std::vector<std::pair<int, int>>;
inline uint64_t Placements(const LeadShape& shape, int king, int other_king) {
  uint64_t n = 1;
  for (auto [t, count] : shape) n *= Binomial(Available(t, other_king, king), count);
  return n;
}
// Offsets per pair number and the total, for one kind and lead shape.
inline const std::vector<uint64_t>& Offsets(int kind, LeadShape shape) {
  static std::map<std::pair<int, LeadShape>, std::vector<uint64_t>> cache;
  std::sort(shape.begin(), shape.end());
  auto key = std::make_pair(kind, shape);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  std::vector<uint64_t> offsets;
  uint64_t sum = 0;
  for (auto [r, c] : KingPairs().list[kind]) {
    offsets.push_back(sum);
    sum += Placements(shape, r, c);
  }
  offsets.push_back(sum);
  return cache.emplace(key, std::move(offsets)).first->second;
}

// Rank of a set of numbers in the combinatorial number system, and back.
inline uint64_t CombinationRank(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  uint64_t r = 0;
  for (size_t i = 0; i < v.size(); i++) r += Binomial(v[i], static_cast<int>(i + 1));
  return r;
}
inline std::vector<int> CombinationUnrank(uint64_t r, int count) {
  std::vector<int> v(count);
  for (int i = count; i >= 1; i--) {
    int x = i - 1;
    while (Binomial(x + 1, i) <= r) x++;
    v[i - 1] = x;
    r -= Binomial(x, i);
  }
  return v;
}

// ---------------------------------------------------------------- layouts
// What a digit group skips when it counts the squares below a man.
enum SkipFlag : unsigned {
  kSkipKings = 1,
  kSkipLeadMen = 2,
  kSkipLeadPawns = 4,
  kSkipAllPawns = 8,
  kSkipFixed = 16,      // capturer, pushed pawn, square passed over, start square
  kSkipEpSquares = 32,  // square passed over and start square
  kSkipEarlier = 64,    // the men of the groups placed before
  kSkipEarlierPieces = 128,
  kSkipMoverOtherPawn = 256,
};
enum Source { kListMen, kMoverOtherPawns, kWaitingOtherPawns };

struct Group {
  int list = 0;
  int type = 0;       // piece type
  int count = 0;
  int enum_type = 0;  // lead groups: enumeration type
  Source source = kListMen;
  unsigned skip = 0;
  bool pawn = false;  // digits count from a2
  int squares = 0;    // one man's range
};

struct Range {
  bool turned = false;         // kings and lead men read upside down
  std::vector<Group> lead;     // significance order
  std::vector<Group> place;    // placement order of the digit groups
  std::vector<int> weight;     // placement numbers, most significant first
  bool passant = false;
};

enum class Rule { kGeneral, kThreeAgainstThree, kFourTwoPawnless, kFourTwoPawns };

struct Layout {
  Material m;
  int side = 0;
  int kind = kPawnTables;
  bool twin = false;
  bool has_passant = false;
  Range normal, passant;
};

inline Group MenGroup(int list, int type, int count) {
  Group g;
  g.list = list;
  g.type = type;
  g.count = count;
  g.enum_type = type;
  g.pawn = type == kPawn;
  return g;
}
inline Group OtherPawns(Source source, int list, int count, unsigned skip) {
  Group g = MenGroup(list, kPawn, count);
  g.source = source;
  g.skip = skip;
  return g;
}
// A list's groups of the given types, more men first, then higher type first.
inline std::vector<Group> GroupsMoreMenFirst(const Material& m, int list, int lowest) {
  std::vector<Group> g;
  for (int count = 3; count >= 1; count--)
    for (int t = kQueen; t >= lowest; t--)
      if (m.men[list][t] == count) g.push_back(MenGroup(list, t, count));
  return g;
}

// ---- tables 1-200 (the general rule)
inline void GeneralNormal(Layout& lay) {
  const Material& m = lay.m;
  const int s = lay.side, n = 1 - s;
  Range& r = lay.normal;
  bool pawns_lead = false;
  if (m.Count(s) > 0) {
    r.lead = GroupsMoreMenFirst(m, s, kPawn);
    r.turned = lay.kind == kPawnTables && s == 1 && m.men[s][kPawn] > 0;
  } else if (lay.kind == kPawnTables) {
    Group g = MenGroup(n, kPawn, m.men[n][kPawn]);
    g.enum_type = 0;
    r.lead.push_back(g);
    r.turned = s == 1;
    pawns_lead = true;
  }
  int pawn_group = -1;
  if (m.men[n][kPawn] > 0 && !pawns_lead) {
    Group g = MenGroup(n, kPawn, m.men[n][kPawn]);
    g.skip = kSkipLeadPawns;
    pawn_group = 0;
    r.place.push_back(g);
  }
  for (int count = 1; count <= 3; count++)
    for (int t = kQueen; t > kPawn; t--)
      if (m.men[n][t] == count) {
        Group g = MenGroup(n, t, count);
        g.skip = kSkipKings | kSkipLeadMen | kSkipEarlier;
        r.place.push_back(g);
      }
  for (int t = kQueen; t > kPawn; t--)
    for (size_t i = 0; i < r.place.size(); i++)
      if (r.place[i].type == t) r.weight.push_back(static_cast<int>(i));
  if (pawn_group >= 0) r.weight.push_back(pawn_group);
}

inline void GeneralPassant(Layout& lay) {
  const Material& m = lay.m;
  const int s = lay.side, n = 1 - s;
  Range& r = lay.passant;
  r.passant = true;
  if (m.men[s][kPawn] > 1 && m.men[n][kPawn] > 1) {
    // Other pawns on both sides: no table of 1-200 has them and the rule gives them no range.
    lay.has_passant = false;
    return;
  }
  r.lead = GroupsMoreMenFirst(m, s, kKnight);
  int others = -1;
  if (m.men[s][kPawn] > 1) {
    others = 0;
    r.place.push_back(OtherPawns(kMoverOtherPawns, s, m.men[s][kPawn] - 1, kSkipFixed));
  }
  if (m.men[n][kPawn] > 1) {
    others = 0;
    r.place.push_back(OtherPawns(kWaitingOtherPawns, n, m.men[n][kPawn] - 1, kSkipFixed));
  }
  for (int count = 1; count <= 3; count++)
    for (int t = kQueen; t > kPawn; t--)
      if (m.men[n][t] == count) {
        Group g = MenGroup(n, t, count);
        g.skip = kSkipKings | kSkipFixed | kSkipEarlier;
        r.place.push_back(g);
      }
  for (int t = kQueen; t > kPawn; t--)
    for (size_t i = 0; i < r.place.size(); i++)
      if (r.place[i].type == t && r.place[i].source == kListMen) r.weight.push_back(static_cast<int>(i));
  if (others >= 0) r.weight.push_back(others);
}

// ---- 3+3 tables with pawns
inline void ThreeThreeNormal(Layout& lay) {
  const Material& m = lay.m;
  const int s = lay.side, n = 1 - s;
  Range& r = lay.normal;
  r.turned = s == 1 && m.men[s][kPawn] > 0;
  r.lead = GroupsMoreMenFirst(m, s, kPawn);
  for (int t = kPawn; t <= kQueen; t++)  // pawns, knights, bishops, rooks, queens
    if (m.men[n][t] > 0) {
      Group g = MenGroup(n, t, m.men[n][t]);
      g.skip = t == kPawn ? kSkipLeadPawns : kSkipKings | kSkipLeadMen | kSkipEarlier;
      r.weight.push_back(static_cast<int>(r.place.size()));
      r.place.push_back(g);
    }
}

inline void ThreeThreePassant(Layout& lay) {
  const Material& m = lay.m;
  const int s = lay.side, n = 1 - s;
  Range& r = lay.passant;
  r.passant = true;
  r.lead = GroupsMoreMenFirst(m, s, kKnight);  // the second man when it is a piece
  const bool mover_second_pawn = m.men[s][kPawn] == 2;
  int o = -1;
  if (mover_second_pawn) o = 0, r.place.push_back(OtherPawns(kMoverOtherPawns, s, 1, kSkipFixed));
  if (m.men[n][kPawn] == 2) {
    r.place.push_back(OtherPawns(kWaitingOtherPawns, n, 1, kSkipFixed | kSkipMoverOtherPawn));
  } else {
    for (int t = kKnight; t <= kQueen; t++)
      if (m.men[n][t] > 0) {
        Group g = MenGroup(n, t, 1);
        g.skip = kSkipKings | kSkipFixed | kSkipLeadMen | kSkipMoverOtherPawn;
        r.place.push_back(g);
      }
  }
  r.weight.push_back(static_cast<int>(r.place.size()) - 1);  // the other side's second man
  if (o >= 0) r.weight.push_back(o);
}

// ---- 4+2 pawnless tables
inline void FourTwoPawnless(Layout& lay) {
  const Material& m = lay.m;
  Range& r = lay.normal;
  if (lay.side == 0) {
    r.lead = GroupsMoreMenFirst(m, 0, kKnight);  // three alone; pair before single; singles by type
    for (int t = kKnight; t <= kQueen; t++)
      if (m.men[1][t] > 0) {
        Group g = MenGroup(1, t, 1);
        g.skip = kSkipKings | kSkipLeadMen;
        r.place.push_back(g);
        r.weight.push_back(0);
      }
    return;
  }
  for (int t = kKnight; t <= kQueen; t++)
    if (m.men[1][t] > 0) r.lead.push_back(MenGroup(1, t, 1));
  for (int count = 1; count <= 3; count++)  // singles first by higher type, then the pair or three
    for (int t = kQueen; t >= kKnight; t--)
      if (m.men[0][t] == count) {
        Group g = MenGroup(0, t, count);
        g.skip = kSkipKings | kSkipLeadMen | kSkipEarlier;
        r.place.push_back(g);
      }
  for (int t = kQueen; t >= kKnight; t--)
    for (size_t i = 0; i < r.place.size(); i++)
      if (r.place[i].type == t) r.weight.push_back(static_cast<int>(i));
}

// ---- 4+2 tables with pawns
inline void FourTwoPawnsNormal(Layout& lay) {
  const Material& m = lay.m;
  Range& r = lay.normal;
  const int s = lay.side, n = 1 - s;
  r.turned = s == 1 && m.men[1][kPawn] > 0;
  r.lead = GroupsMoreMenFirst(m, s, kPawn);
  int pawn_unit = -1;
  if (m.men[n][kPawn] > 0) {
    Group g = MenGroup(n, kPawn, m.men[n][kPawn]);
    g.skip = kSkipLeadPawns;
    pawn_unit = 0;
    r.place.push_back(g);
  }
  for (int t = kQueen; t > kPawn; t--)
    if (m.men[n][t] > 0) {
      Group g = MenGroup(n, t, m.men[n][t]);
      g.skip = kSkipKings | kSkipAllPawns | kSkipLeadMen | kSkipEarlierPieces;
      r.weight.push_back(static_cast<int>(r.place.size()));
      r.place.push_back(g);
    }
  if (pawn_unit >= 0) r.weight.push_back(pawn_unit);
}

inline void FourTwoPawnsPassant(Layout& lay) {
  const Material& m = lay.m;
  Range& r = lay.passant;
  r.passant = true;
  const int s = lay.side;
  if (s == 0) r.lead = GroupsMoreMenFirst(m, 0, kKnight);
  const int others = m.men[0][kPawn] - 1;  // White's pawns besides the capturer or the pushed one
  int pawn_unit = -1;
  if (others > 0) {
    pawn_unit = 0;
    r.place.push_back(OtherPawns(s == 0 ? kMoverOtherPawns : kWaitingOtherPawns, 0, others, kSkipFixed));
  }
  if (s == 1)
    for (int t = kQueen; t > kPawn; t--)
      if (m.men[0][t] > 0) {
        Group g = MenGroup(0, t, m.men[0][t]);
        g.skip = kSkipKings | kSkipAllPawns | kSkipEpSquares | kSkipEarlierPieces;
        r.weight.push_back(static_cast<int>(r.place.size()));
        r.place.push_back(g);
      }
  if (pawn_unit >= 0) r.weight.push_back(pawn_unit);
}

// The rule each part of the directory follows.
inline Rule PublishedRuleOf(int table) {
  if (table <= 200) return Rule::kGeneral;
  if (table <= 265) return Rule::kThreeAgainstThree;
  if (table <= 345) return Rule::kFourTwoPawnless;
  return Rule::kFourTwoPawns;
}

// ---------------------------------------------------------------- frames
// The men of a position as the rule numbers them: normalised squares, plus the squares of an
// en-passant capture.
struct Frame {
  Position p;
  int capturer = -1, pushed = -1, origin = -1;
  std::vector<int> mover_other, waiting_other;
};

// Men are told apart by an id: list men 16 x list + slot; then the squares of a capture.
constexpr int kIdCapturer = 32, kIdPushed = 33, kIdPassedOver = 34, kIdOrigin = 35, kIdMoverOther = 36,
              kIdWaitingOther = 38;

inline std::vector<int> MenIds(const Group& g) {
  std::vector<int> ids;
  for (int i = 0; i < g.count; i++)
    ids.push_back(g.source == kMoverOtherPawns     ? kIdMoverOther + i
                  : g.source == kWaitingOtherPawns ? kIdWaitingOther + i
                                                   : 16 * g.list + 3 * (g.type - 1) + i);
  return ids;
}

inline int SquareOfId(const Frame& f, int id) {
  switch (id) {
    case kIdCapturer: return f.capturer;
    case kIdPushed: return f.pushed;
    case kIdPassedOver: return f.p.enpassant;
    case kIdOrigin: return f.origin;
    case kIdMoverOther: case kIdMoverOther + 1: return f.mover_other[id - kIdMoverOther];
    case kIdWaitingOther: case kIdWaitingOther + 1: return f.waiting_other[id - kIdWaitingOther];
    default: break;
  }
  const int list = id / 16, slot = id % 16;
  return slot == 15 ? f.p.king[list] : f.p.men[list][slot / 3 + 1][slot % 3];
}

inline std::vector<int> MenOf(const Frame& f, const Group& g) {
  std::vector<int> squares;
  for (int id : MenIds(g)) squares.push_back(SquareOfId(f, id));
  return squares;
}

// The men a digit group counts when they stand below one of its men.
inline uint64_t SkipIds(const Layout& lay, const Range& r, size_t g) {
  const unsigned skip = r.place[g].skip;
  uint64_t ids = 0;
  auto add = [&](const Group& group) {
    for (int id : MenIds(group)) ids |= uint64_t{1} << id;
  };
  auto add_ids = [&](std::initializer_list<int> list) {
    for (int id : list) ids |= uint64_t{1} << id;
  };
  if (skip & kSkipKings) add_ids({15, 31});
  for (const Group& lead : r.lead)
    if ((skip & kSkipLeadMen) || ((skip & kSkipLeadPawns) && lead.enum_type <= 1)) add(lead);
  const int mover_others = lay.m.men[lay.side][kPawn] - 1, waiting_others = lay.m.men[1 - lay.side][kPawn] - 1;
  if (skip & kSkipAllPawns) {
    if (r.passant) {
      add_ids({kIdCapturer, kIdPushed});
      for (int i = 0; i < mover_others; i++) add_ids({kIdMoverOther + i});
      for (int i = 0; i < waiting_others; i++) add_ids({kIdWaitingOther + i});
    } else {
      for (int l = 0; l < 2; l++)
        for (int i = 0; i < lay.m.men[l][kPawn]; i++) add_ids({16 * l + i});
    }
  }
  if (skip & kSkipFixed) add_ids({kIdCapturer, kIdPushed, kIdPassedOver, kIdOrigin});
  if (skip & kSkipEpSquares) add_ids({kIdPassedOver, kIdOrigin});
  if (skip & kSkipMoverOtherPawn)
    for (int i = 0; i < mover_others; i++) add_ids({kIdMoverOther + i});
  for (size_t e = 0; e < g; e++)
    if ((skip & kSkipEarlier) || ((skip & kSkipEarlierPieces) && !r.place[e].pawn)) add(r.place[e]);
  return ids;
}

inline std::vector<int> SkipSquares(const Layout& lay, const Range& r, size_t g, const Frame& f) {
  std::vector<int> squares;
  for (uint64_t ids = SkipIds(lay, r, g); ids; ids &= ids - 1) squares.push_back(SquareOfId(f, __builtin_ctzll(ids)));
  return squares;
}

inline void SetRanges(Layout& lay, Range& r) {
  for (size_t g = 0; g < r.place.size(); g++)
    r.place[g].squares = (r.place[g].pawn ? 48 : 64) - __builtin_popcountll(SkipIds(lay, r, g));
}

inline Layout LayoutOf(const Material& m, int side, Rule rule) {
  Layout lay;
  lay.m = m;
  lay.side = side;
  lay.kind = m.Pawns() ? kPawnTables : kPawnlessTables;
  lay.twin = rule == Rule::kThreeAgainstThree && side == 1 && m.SameMen();
  if (lay.twin) return lay;
  lay.has_passant = m.men[0][kPawn] > 0 && m.men[1][kPawn] > 0;
  switch (rule) {
    case Rule::kGeneral:
      GeneralNormal(lay);
      if (lay.has_passant) GeneralPassant(lay);
      break;
    case Rule::kThreeAgainstThree:
      ThreeThreeNormal(lay);
      if (lay.has_passant) ThreeThreePassant(lay);
      break;
    case Rule::kFourTwoPawnless: FourTwoPawnless(lay); break;
    case Rule::kFourTwoPawns:
      FourTwoPawnsNormal(lay);
      if (lay.has_passant) FourTwoPawnsPassant(lay);
      break;
  }
  SetRanges(lay, lay.normal);
  if (lay.has_passant) SetRanges(lay, lay.passant);
  return lay;
}

inline LeadShape ShapeOf(const Range& r) {
  LeadShape shape;
  for (const Group& g : r.lead) shape.push_back({g.enum_type, g.count});
  return shape;
}
inline uint64_t LeadValues(const Layout& lay, const Range& r) {
  return r.lead.empty() ? KingPairs().list[lay.kind].size() : Offsets(lay.kind, ShapeOf(r)).back();
}
inline uint64_t DigitValues(const Range& r) {
  uint64_t n = 1;
  for (const Group& g : r.place) n *= Binomial(g.squares, g.count);
  return n;
}
inline uint64_t NormalSize(const Layout& lay) { return LeadValues(lay, lay.normal) * DigitValues(lay.normal); }
inline uint64_t PassantSize(const Layout& lay) {
  return lay.has_passant ? LeadValues(lay, lay.passant) * DigitValues(lay.passant) * 14 : 0;
}

// ---------------------------------------------------------------- encoding
inline Frame Normalise(const Layout& lay, const Position& real, int flip) {
  const int s = lay.side;
  Frame f;
  if (lay.kind == kPawnTables) {
    const int mask = (File(real.king[s]) >= 4 ? 7 : 0) ^ (flip ? 56 : 0);
    f.p = MapSquares(lay.m, real, [&](int x) { return x ^ mask; });
  } else {
    const int k = real.king[s];
    const int mask = (File(k) >= 4 ? 7 : 0) ^ (Rank(k) >= 4 ? 56 : 0);
    f.p = MapSquares(lay.m, real, [&](int x) { return x ^ mask; });
    const int ks = f.p.king[s], kn = f.p.king[1 - s];
    // The king to move goes below the diagonal; on it, the other king goes on or below it.
    if (Rank(ks) > File(ks) || (Rank(ks) == File(ks) && Rank(kn) > File(kn)))
      f.p = MapSquares(lay.m, f.p, [](int x) { return File(x) * 8 + Rank(x); });
  }
  return f;
}

// Capturer, pushed pawn and code of an en-passant square on the normalised board; false when no
// pawn of the side to move can take.
inline bool FindCapture(const Layout& lay, Frame& f, int* code) {
  const int s = lay.side, n = 1 - s;
  const bool up = s == 0;
  const int e = f.p.enpassant;
  std::vector<int> pawns(f.p.men[s][kPawn], f.p.men[s][kPawn] + lay.m.men[s][kPawn]);
  std::sort(pawns.begin(), pawns.end());
  for (int c : pawns) {
    const bool lower = up ? (e == c + 7 && File(c) != 0) : (e == c - 9 && File(c) != 0);
    const bool higher = up ? (e == c + 9 && File(c) != 7) : (e == c - 7 && File(c) != 7);
    if (!lower && !higher) continue;
    f.capturer = c;
    *code = lower ? File(c) - 1 : File(c) + 7;
    break;
  }
  if (f.capturer < 0) return false;
  f.pushed = up ? e - 8 : e + 8;
  f.origin = up ? e + 8 : e - 8;
  bool taken = false;
  for (int c : pawns)
    if (c != f.capturer || taken) f.mover_other.push_back(c);
    else taken = true;
  taken = false;
  for (int i = 0; i < lay.m.men[n][kPawn]; i++) {
    const int x = f.p.men[n][kPawn][i];
    if (x != f.pushed || taken) f.waiting_other.push_back(x);
    else taken = true;
  }
  return taken;
}

inline uint64_t EncodeRange(const Layout& lay, const Range& r, const Frame& f) {
  const int turn = r.turned ? 56 : 0;
  const int ks = f.p.king[lay.side] ^ turn, kn = f.p.king[1 - lay.side] ^ turn;
  const int pair = KingPairs().number[lay.kind][ks][kn];
  if (pair < 0) throw std::invalid_argument("kings form no pair");
  uint64_t index = static_cast<uint64_t>(pair);
  if (!r.lead.empty()) {
    uint64_t value = 0;
    for (const Group& g : r.lead) {
      std::vector<int> numbers;
      for (int x : MenOf(f, g)) numbers.push_back(Number(g.enum_type, kn, ks, x ^ turn));
      value = value * Binomial(Available(g.enum_type, kn, ks), g.count) + CombinationRank(numbers);
    }
    index = Offsets(lay.kind, ShapeOf(r))[pair] + value;
  }
  std::vector<uint64_t> digit(r.place.size());
  for (size_t g = 0; g < r.place.size(); g++) {
    const std::vector<int> skip = SkipSquares(lay, r, g, f);
    std::vector<int> d;
    for (int x : MenOf(f, r.place[g])) {
      int below = 0;
      for (int y : skip) below += y < x;
      d.push_back(x - (r.place[g].pawn ? 8 : 0) - below);
    }
    digit[g] = CombinationRank(d);
  }
  for (int g : r.weight) index = index * Binomial(r.place[g].squares, r.place[g].count) + digit[g];
  return index;
}

// The index of a legal position given as the indexer gets it (lists of the board, flip).
inline uint64_t Encode(const Layout& lay, const Position& real, int flip, const Layout* twin_of = nullptr) {
  if (lay.twin) {
    if (twin_of == nullptr) throw std::logic_error("twin needs its side-0 layout");
    Position swapped = real;
    std::swap(swapped.king[0], swapped.king[1]);
    std::swap(swapped.men[0], swapped.men[1]);
    return Encode(*twin_of, swapped, flip ? 0 : 1);
  }
  Frame f = Normalise(lay, real, flip);
  if (lay.has_passant && real.enpassant != kNone) {
    int code = 0;
    if (!FindCapture(lay, f, &code)) throw std::invalid_argument("no pawn can take en passant");
    return NormalSize(lay) + EncodeRange(lay, lay.passant, f) * 14 + static_cast<uint64_t>(code);
  }
  f.p.enpassant = kNone;
  return EncodeRange(lay, lay.normal, f);
}

// ---------------------------------------------------------------- decoding
inline void SetMen(Frame& f, const Group& g, const std::vector<int>& squares) {
  if (g.source == kMoverOtherPawns) f.mover_other = squares;
  else if (g.source == kWaitingOtherPawns) f.waiting_other = squares;
  else std::copy(squares.begin(), squares.end(), f.p.men[g.list][g.type]);
}

// The position an index of the side stands for, on the normalised board (flip 0), or nothing
// when the index lies outside the range. Men may share squares: IsLegal tells.
inline std::optional<Position> Decode(const Layout& lay, uint64_t index) {
  if (lay.twin) throw std::logic_error("decode the side-0 layout of a twin");
  const uint64_t normal = NormalSize(lay);
  if (index >= normal + PassantSize(lay)) return std::nullopt;
  const bool passant = index >= normal;
  const Range& r = passant ? lay.passant : lay.normal;
  Frame f;
  uint64_t x = passant ? index - normal : index;
  int code = 0;
  if (passant) {
    code = static_cast<int>(x % 14);
    x /= 14;
  }
  std::vector<uint64_t> digit(r.place.size());
  for (size_t i = r.weight.size(); i-- > 0;) {
    const Group& g = r.place[r.weight[i]];
    const uint64_t size = Binomial(g.squares, g.count);
    digit[r.weight[i]] = x % size;
    x /= size;
  }
  const auto& pairs = KingPairs().list[lay.kind];
  int pair;
  uint64_t value = 0;
  if (r.lead.empty()) {
    if (x >= pairs.size()) return std::nullopt;
    pair = static_cast<int>(x);
  } else {
    const std::vector<uint64_t>& offsets = Offsets(lay.kind, ShapeOf(r));
    pair = static_cast<int>(std::upper_bound(offsets.begin(), offsets.end() - 1, x) - offsets.begin()) - 1;
    value = x - offsets[pair];
  }
  const int turn = r.turned ? 56 : 0;
  const int ks = pairs[pair].first, kn = pairs[pair].second;  // lead squares
  f.p.king[lay.side] = ks ^ turn;
  f.p.king[1 - lay.side] = kn ^ turn;
  for (size_t i = r.lead.size(); i-- > 0;) {
    const Group& g = r.lead[i];
    const uint64_t size = Binomial(Available(g.enum_type, kn, ks), g.count);
    std::vector<int> squares;
    for (int number : CombinationUnrank(value % size, g.count)) squares.push_back(SquareOfNumber(g.enum_type, kn, ks, number) ^ turn);
    value /= size;
    SetMen(f, g, squares);
  }
  if (passant) {
    const bool up = lay.side == 0;
    const bool lower = code <= 6;  // the capture goes towards the lower file
    const int file = lower ? code + 1 : code - 7;
    const int e_file = lower ? file - 1 : file + 1;
    f.capturer = (up ? 4 : 3) * 8 + file;
    f.p.enpassant = (up ? 5 : 2) * 8 + e_file;
    f.pushed = up ? f.p.enpassant - 8 : f.p.enpassant + 8;
    f.origin = up ? f.p.enpassant + 8 : f.p.enpassant - 8;
    f.mover_other.assign(lay.m.men[lay.side][kPawn] - 1, -1);
    f.waiting_other.assign(lay.m.men[1 - lay.side][kPawn] - 1, -1);
  }
  for (size_t g = 0; g < r.place.size(); g++) {
    std::vector<int> skip = SkipSquares(lay, r, g, f);
    std::vector<int> squares;
    for (int d : CombinationUnrank(digit[g], r.place[g].count)) {
      int s = r.place[g].pawn ? 8 : 0;
      for (;; s++) {
        if (s > (r.place[g].pawn ? 55 : 63)) return std::nullopt;
        if (std::find(skip.begin(), skip.end(), s) != skip.end()) continue;
        if (d-- == 0) break;
      }
      squares.push_back(s);
    }
    SetMen(f, r.place[g], squares);
  }
  if (passant) {
    // The capture's men back into the lists: capturer and pushed pawn first.
    const int s = lay.side, n = 1 - s;
    f.p.men[s][kPawn][0] = f.capturer;
    std::copy(f.mover_other.begin(), f.mover_other.end(), f.p.men[s][kPawn] + 1);
    f.p.men[n][kPawn][0] = f.pushed;
    std::copy(f.waiting_other.begin(), f.waiting_other.end(), f.p.men[n][kPawn] + 1);
  }
  return f.p;
}

// ---------------------------------------------------------------- tables by name
struct Table {
  int number = 0;
  const char* name = nullptr;
  Material m;
  Layout side[2];
  uint64_t Index(int side_to_move, const Position& real, int flip) const {
    return Encode(side[side_to_move], real, flip, &side[0]);
  }
  uint64_t RangeOf(int s) const {
    const Layout& lay = side[s].twin ? side[0] : side[s];
    return NormalSize(lay) + PassantSize(lay);
  }
};

// The table with the layouts of the rule its part of the directory follows, or of the general rule.
inline Table TableOf(int number, bool general_rule = false) {
  Table t;
  t.number = number;
  t.name = kTableNames[number].text;
  t.m = MaterialOfName(t.name);
  const Rule rule = general_rule ? Rule::kGeneral : PublishedRuleOf(number);
  for (int s = 0; s < 2; s++) t.side[s] = LayoutOf(t.m, s, rule);
  return t;
}

// The largest index of a legal position, walking down from the top of the range; the position
// found is stored in *top when given.
inline uint64_t LargestLegalIndex(const Table& t, int s, Position* top = nullptr) {
  const Layout& lay = t.side[s].twin ? t.side[0] : t.side[s];
  const int decode_side = t.side[s].twin ? 0 : s;
  for (uint64_t i = t.RangeOf(s); i-- > 0;) {
    std::optional<Position> p = Decode(lay, i);
    if (!p || !IsLegal(t.m, *p, decode_side)) continue;
    if (Encode(lay, *p, 0) != i) continue;  // another capturer takes first
    if (top) *top = *p;
    return i;
  }
  throw std::logic_error("no legal position");
}

// ---------------------------------------------------------------- random positions
// A random legal position of the side (first list's pawns upwards, flip 0); with_passant asks
// for an en-passant square, which needs pawns on both sides.
inline Position RandomLegalPosition(const Material& m, int side, bool with_passant, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> any(0, 63), pawn_square(8, 55), file(0, 7);
  for (;;) {
    Position p;
    p.king[0] = any(rng);
    p.king[1] = any(rng);
    for (int l = 0; l < 2; l++)
      for (int t = kPawn; t <= kQueen; t++)
        for (int i = 0; i < m.men[l][t]; i++) p.men[l][t][i] = t == kPawn ? pawn_square(rng) : any(rng);
    if (with_passant) {
      const int waiting = 1 - side;
      const int f = file(rng);
      const int pushed = (side == 0 ? 4 : 3) * 8 + f;
      const int beside = f == 0 ? 1 : f == 7 ? 6 : f + ((rng() & 1) ? 1 : -1);
      p.men[waiting][kPawn][0] = pushed;
      p.men[side][kPawn][0] = (side == 0 ? 4 : 3) * 8 + beside;
      p.enpassant = side == 0 ? pushed + 8 : pushed - 8;
      if (rng() & 1) p = ReversedSlots(m, p);
    }
    if (IsLegal(m, p, side)) return p;
  }
}

}  // namespace test_support::tb_ref
