// The evaluation frame: material and imbalance, which side can still win, the pawn cache,
// the lazy exit, the phase blend and the final reductions.
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "board/tables.h"
#include "eval/evaluate.h"
#include "eval/pawn_cache.h"
#include "eval/personality.h"

namespace {

// Scores are from White's side; entry [4][4] is level material and holds 0. White a rook up for
// one minor piece reads [5][3], 35.
constexpr int32_t kDefaultImbalance[9][9] = {
    {-105, -105, -105, -105, -105, -105, -105, -70, -35}, {-105, -105, -105, -105, -105, -105, -70, -35, 35},
    {-105, -105, -105, -105, -105, -70, -35, 35, 70},     {-105, -105, -105, -105, -87, -35, 35, 70, 105},
    {-105, -105, -105, -74, 0, 74, 105, 105, 105},        {-105, -70, -35, 35, 87, 105, 105, 105, 105},
    {-70, -35, 35, 70, 105, 105, 105, 105, 105},          {-35, 35, 70, 105, 105, 105, 105, 105, 105},
    {35, 70, 105, 105, 105, 105, 105, 105, 105}};

constexpr int kCanWinWhite = 1, kCanWinBlack = 2;
constexpr int kFullSkill = 100;

inline int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// One side's piece-count term: knights by the pawns left, the bishop pair, a queen with
// the minor pieces and pawns, rooks by the pawns left.
int PieceCountTerm(const Position& position, Color s) {
  // n counts the pawns of both sides. A single knight earns 2n - 16, from +16 with all 16 pawns
  // down to -16 with none, while two or more share one 2n - 27. Each rook runs the other way, from
  // 0 with 16 pawns to 32 with none. The queen term is added once however many queens there are.
  const auto& counts = position.material_counts;
  const int n = counts[white][pawn] + counts[black][pawn];
  int term = 0;
  if (counts[s][knight] == 1)
    term += 2 * n - 16;
  else if (counts[s][knight] >= 2)
    term += 2 * n - 27;
  if (counts[s][bishop] >= 2) term += 13;
  if (counts[s][queen])
    term += counts[white][knight] + counts[white][bishop] + counts[black][knight] + counts[black][bishop] + n;
  term += counts[s][rook] * (32 - 2 * n);
  return term;
}

// The imbalance table's row (rooks and queens balance) and column (minor pieces balance).
int ImbalanceRow(const Position& position) {
  const auto& c = position.material_counts;
  // A queen counts as two rooks, so queen against two rooks stays on the middle row 4. The clamp
  // keeps extreme balances inside the table.
  return Clamp(c[white][rook] - c[black][rook] + 2 * (c[white][queen] - c[black][queen]) + 4, 0, 8);
}
int ImbalanceColumn(const Position& position) {
  const auto& c = position.material_counts;
  return Clamp(c[white][knight] + c[white][bishop] - c[black][knight] - c[black][bishop] + 4, 0, 8);
}

int ImbalanceEntry(const Position& position) {
  return ImbalanceTable[ImbalanceRow(position)][ImbalanceColumn(position)];
}

// Material sum, side-to-move bonus and the imbalance entry into both accumulators.
void AddMaterialBalance(SearchBlock* block, Color side_to_move, int imbalance) {
  const Position& position = block->position;
  const int sign = side_to_move == white ? 1 : -1;
  // Both accumulators are kept from White's point of view, so the bonus for having the move is
  // subtracted when Black is to move.
  block->eval.eval_mg += position.material_evaluation + sign * wtm_bonus[kMg] + imbalance;
  block->eval.eval_eg += position.material_evaluation + sign * wtm_bonus[kEg] + imbalance;
}

// Returns a bit for each side that still has winning chances. Heavy material or central pawns on
// both sides settle it early; otherwise bits are only ever cleared, so the order of the tests does
// not let a later one restore a chance.
int CanWinFlags(SearchBlock* block, Color side_to_move) {
  const Position& position = block->position;
  const auto& c = position.material_counts;
  const int white_weight = c[white][0], black_weight = c[black][0];
  if (white_weight >= 13 || black_weight >= 13) return kCanWinWhite | kCanWinBlack;
  const Bitboard white_pawns = position.bitboards[white][pawn], black_pawns = position.bitboards[black][pawn];
  if (white_weight == 0 && black_weight == 0 && (white_pawns & files_b_to_g) && (black_pawns & files_b_to_g))
    return kCanWinWhite | kCanWinBlack;
  int flags = kCanWinWhite | kCanWinBlack;
  // An extra rook balanced by minor pieces: the side without pawns cannot win.
  const int heavy = c[white][rook] - c[black][rook] + 2 * (c[white][queen] - c[black][queen]);
  const int minors = c[black][knight] + c[black][bishop] - c[white][knight] - c[white][bishop];
  // Both differences must agree in sign as well as size: White a rook up gives heavy 1, and Black
  // must then be exactly one minor piece up.
  if ((heavy == 1 || heavy == -1) && heavy == minors) {
    if (!black_pawns) flags &= ~kCanWinBlack;
    if (!white_pawns) flags &= ~kCanWinWhite;
    if (!flags) return 0;
  }
  // The loop ends by stepping below black, so Color has to stay a signed type.
  for (Color s = white; s >= black; s--) {
    const Color o = s ^ 1;
    const int bit = s == white ? kCanWinWhite : kCanWinBlack;
    const Bitboard pawns = position.bitboards[s][pawn];
    const int weight = c[s][0];
    if (!pawns) {
      // Without pawns, one minor piece cannot win. A lead of at most 3, such as rook against
      // bishop (5 - 3 = 2), is also not enough while the enemy king stands on the inner squares.
      if (weight <= 3)
        flags &= ~bit;
      else if (weight - c[o][0] <= 3 && (inner_squares & (Bitboard{1} << position.king_square[o])))
        flags &= ~bit;
      else if (!CanWinPieceEnding(block, s, o))
        flags &= ~bit;
    } else if (!(pawns & files_b_to_g) && weight <= 3) {
      if (!CanWinRookPawnEnding(block, s, o, side_to_move)) flags &= ~bit;
    }
  }
  return flags;
}

// Phase 62 gives the pure middlegame score and 0 the pure endgame score. Halfway, at 31, 100 and
// 40 blend to 70. A phase above 62 would give the endgame score a negative weight.
inline int Blend(int phase, int mg, int eg) { return ((62 - phase) * eg + phase * mg) / 62; }

// The counts as two words: bytes 0-7 and 6-13 of the 14 bytes of material_counts.
constexpr uint64_t kUsedFactsMark = uint64_t{1} << 63;
// The two 8-byte reads overlap in bytes 6 and 7 and together cover exactly 14 bytes; with another
// size the reads would have to change.
static_assert(sizeof(Position::material_counts) == 14);

}  // namespace

// Everything here must depend on material_counts alone, since MaterialFactsOf reuses the result
// for any position with the same counts.
MaterialFacts ComputeMaterialFacts(const Position& position) {
  const auto& c = position.material_counts;
  MaterialFacts facts{};
  for (Color s = black; s <= white; s++)
    facts.king_safety_on[s] = (c[s][queen] && c[s][0] > 13) || (c[s][rook] >= 2 && c[s][0] > 15);
  // Promotions can lift the sum past 62, so it is capped to keep Blend's weights in range.
  const int weights = c[white][0] + c[black][0];
  facts.phase = static_cast<uint8_t>(weights < 62 ? weights : 62);
  facts.piece_count_terms = PieceCountTerm(position, white) - PieceCountTerm(position, black);
  // The row and column are stored instead of the table value, so rescaling ImbalanceTable takes
  // effect without clearing cached facts.
  facts.imbalance_row = static_cast<uint8_t>(ImbalanceRow(position));
  facts.imbalance_column = static_cast<uint8_t>(ImbalanceColumn(position));
  // The margin grows with the pieces left, a queen counting double. The starting position has 16
  // such units, giving 125 + 64 = 189.
  facts.lazy_margin =
      125 + 4 * (c[white][knight] + c[white][bishop] + c[white][rook] + 2 * c[white][queen] + c[black][knight] +
                 c[black][bishop] + c[black][rook] + 2 * c[black][queen]);
  return facts;
}

// The reference points into the block's own table. A later call for other material may overwrite
// the same slot, so it should not be kept across calls.
const MaterialFacts& MaterialFactsOf(SearchBlock* block) {
  const auto& counts = block->position.material_counts;
  uint64_t low, high;
  std::memcpy(&low, &counts[0][0], sizeof low);
  std::memcpy(&high, &counts[0][0] + sizeof(counts) - sizeof high, sizeof high);
  // Bare kings give all-zero counts, which would match a slot that is still zeroed; the mark keeps
  // the stored low word nonzero.
  low ^= kUsedFactsMark;
  // Multiplication carries differences upwards, so the slot index is taken from the top bits.
  const uint64_t mixed = (low + high * 0x9E3779B97F4A7C15ull) * 0xBF58476D1CE4E5B9ull;
  MaterialFacts& slot = block->eval.material_facts[mixed >> (64 - kMaterialFactSlotBits)];
  // Both full words are compared, so two materials sharing a slot cost a recomputation and never
  // yield each other's facts.
  if (slot.counts_words[0] != low || slot.counts_words[1] != high) {
    // This assignment replaces the whole slot, key words included, so they must be written after
    // it.
    slot = ComputeMaterialFacts(block->position);
    slot.counts_words[0] = low;
    slot.counts_words[1] = high;
  }
  return slot;
}

int32_t ImbalanceTable[9][9];

void ResetImbalanceTable() { std::memcpy(ImbalanceTable, kDefaultImbalance, sizeof(ImbalanceTable)); }

// Scales the current contents, so calls compound: 50 percent twice leaves about a quarter. Call
// ResetImbalanceTable first to scale from the defaults. Division truncates towards zero, so 35 at
// 50 percent becomes 17.
void ScaleImbalanceTable(int percent) {
  for (int row = 0; row < 9; row++)
    for (int column = 0; column < 9; column++) ImbalanceTable[row][column] = ImbalanceTable[row][column] * percent / 100;
}

namespace {
// Fills the table during static initialisation; before that it holds zeros.
const int kImbalanceFill = (ResetImbalanceTable(), 0);
}  // namespace

void ScorePieceCounts(SearchBlock* block, Color side) {
  const int term = PieceCountTerm(block->position, side);
  block->eval.eval_mg += side == white ? term : -term;
  block->eval.eval_eg += side == white ? term : -term;
}

// Adds to the accumulators without clearing them. ScorePosition builds the same sum from the
// cached facts, so a change to a material term must reach both paths.
void ScoreMaterial(SearchBlock* block, Color side_to_move) {
  ScorePieceCounts(block, black);
  ScorePieceCounts(block, white);
  AddMaterialBalance(block, side_to_move, ImbalanceEntry(block->position));
}

// Scores accumulate from White's side and turn to the mover's side only for the lazy test and on
// return. Material comes first, then pawns from the cache, development, and pieces and kings if
// the score is near the window. Draw limits, the 50-move fade and the skill noise then adjust the
// blended result.
int ScorePosition(SearchBlock* block, int ply, Color side_to_move, int alpha, int beta) {
  const Position& position = block->position;
  const auto& c = position.material_counts;
  const int white_weight = c[white][0], black_weight = c[black][0];
  const MaterialFacts& facts = MaterialFactsOf(block);
  for (Color s = black; s <= white; s++) block->eval.king_safety_on[s] = facts.king_safety_on[s];
  block->stats.eval_count++;

  const int phase = facts.phase;
  // An assignment, not an addition: it clears what the previous evaluation left behind.
  block->eval.eval_mg = block->eval.eval_eg = facts.piece_count_terms;
  AddMaterialBalance(block, side_to_move, ImbalanceTable[facts.imbalance_row][facts.imbalance_column]);

  const int flags = CanWinFlags(block, side_to_move);
  const int draw = side_draw_value[white];

  block->eval.all_pawns = position.bitboards[white][pawn] | position.bitboards[black][pawn];
  if (!block->eval.all_pawns) {
    // Pawnless endings with a piece weight above 3 return here with the endgame score alone,
    // skipping the later adjustments. Lighter ones fall through, and as CanWinFlags has cleared
    // both bits for them, they end up at the draw value.
    if (white_weight > 3 || black_weight > 3) {
      if (position.material_evaluation > 0)
        ScoreLoneKing(block, white);
      else if (position.material_evaluation < 0)
        ScoreLoneKing(block, black);
      // A leading side that cannot win keeps only a quarter of its score, so progress still counts
      // a little.
      if (block->eval.eval_eg > draw && !(flags & kCanWinWhite)) block->eval.eval_eg /= 4;
      if (block->eval.eval_eg < draw && !(flags & kCanWinBlack)) block->eval.eval_eg /= 4;
      return side_to_move == white ? block->eval.eval_eg : -block->eval.eval_eg;
    }
  } else {
    PawnHashEntry& entry = block->eval.pawn_entry;
    // The entry left by the previous evaluation is tried first, then the hash table, and only then
    // are the pawns scored anew. entry refers to the block's own copy, so a hit in the table also
    // replaces that copy.
    if (entry.key != position.pawn_hash_key && !ProbePawnHashTable(position.pawn_hash_key, &entry)) {
      entry.key = position.pawn_hash_key;
      entry.score_mg = entry.score_eg = 0;
      ScorePawnStructure(block, black);
      ScorePawnStructure(block, white);
      StorePawnHashTable(entry);
    }
    block->eval.eval_mg += entry.score_mg;
    block->eval.eval_eg += entry.score_eg;
    if (entry.passed_files[black] | entry.passed_files[white]) {
      ScoreBothSidesPassedPawns(block);
      // Races matter only where the defender has no pieces left to stop the passed pawn.
      if ((white_weight == 0 && entry.passed_files[black]) || (black_weight == 0 && entry.passed_files[white]))
        ScorePawnRaces(block, side_to_move);
    }
  }

  for (Color s = black; s <= white; s++)
    if (block->plies.ply_state[1].castle_status[s] != 0) ScoreDevelopment(block, ply, s);

  block->eval.king_tropism[black] = block->eval.king_tropism[white] = 0;
  // The estimate is turned to the mover's side because alpha and beta are given that way. With
  // margin 189 and beta 50, an estimate of 239 or more skips the costly piece and king terms. The
  // function does not return here, so the later adjustments still apply.
  int lazy = Blend(phase, block->eval.eval_mg, block->eval.eval_eg);
  if (side_to_move == black) lazy = -lazy;
  const int margin = facts.lazy_margin;
  if (!(lazy - margin >= beta || lazy + margin <= alpha)) {
    ScoreBothSidesPieces(block);
    ScoreBothSidesKings(block, ply);
  }

  // Blended afresh because the piece and king terms may have moved the accumulators; this value is
  // from White's side again.
  int score = Blend(phase, block->eval.eval_mg, block->eval.eval_eg);

  if (white_weight <= 8 && black_weight <= 8 && c[white][bishop] == 1 && c[black][bishop] == 1) {
    const bool white_dark = (dark_squares & position.bitboards[white][bishop]) != 0;
    const bool black_dark = (dark_squares & position.bitboards[black][bishop]) != 0;
    // Bishops on opposite colours make a lead harder to convert. With nothing but bishops and
    // pawns, 3 pawns against 0 halves the score, since both sides have fewer than 4, while 5
    // against 3 keeps three quarters. With further but equal weight the score also keeps three
    // quarters.
    if (white_dark != black_dark) {
      if (white_weight == 3 && black_weight == 3) {
        const int white_pawns = c[white][pawn], black_pawns = c[black][pawn];
        const int difference = white_pawns > black_pawns ? white_pawns - black_pawns : black_pawns - white_pawns;
        if ((white_pawns < 4 && black_pawns < 4) || difference < 2)
          score /= 2;
        else
          score = score * 3 / 4;
      } else if (white_weight == black_weight) {
        score = score * 3 / 4;
      }
    }
  }

  // A side that cannot win may not score better than the draw value, but it can still score worse.
  if (flags == kCanWinWhite && score < draw)
    score = draw;
  else if (flags == kCanWinBlack && score > draw)
    score = draw;
  else if (flags == 0)
    score = draw;

  // Fade towards the draw as the 50-move count runs out; past 101 the factor stays 0
  // instead of turning the score's sign.
  const int rule50 = block->plies.ply_state[ply].rule50_count;
  // At a count of 81 the factor is 20/20 and at 91 it is 10/20, so half the score remains.
  if (rule50 > 80) score = score * (rule50 < 101 ? 101 - rule50 : 0) / 20 + draw;

  // At full skill the number drawn adds nothing and the score stands; helper threads then
  // leave the shared stream alone, since every write to it moves its cache line between
  // cores. The main thread keeps drawing, so a search on one thread takes exactly the
  // numbers it always took.
  if (skill_level == kFullSkill) {
    if (block->split.owner_thread == 0) DrawRandom();
  } else {
    // The product's high half is a number from 0 to spread - 1. At skill 60 the spread is 4000, so
    // the score shrinks to 60 percent and gains 0 to 39. A skill_level above 100 would make the
    // spread negative before its unsigned cast.
    const uint32_t noise = DrawRandom();
    const int64_t spread = 10000 - 100 * int64_t{skill_level};
    score = score * skill_level / 100 + static_cast<int>((uint64_t{noise} * static_cast<uint64_t>(spread)) >> 32) / 100;
  }

  return side_to_move == white ? score : -score;
}
