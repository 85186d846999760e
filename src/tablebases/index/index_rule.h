// The position index of one table side as straight-line code: every loop below runs over a
// compile-time plan and is unrolled, so a side reads its slots, a few table entries and
// computes its digits with its own constants.
#pragma once
#include <cstdint>
#include <utility>

#include "tablebases/index/index_plan.h"
#include "tablebases/index/index_tables.h"
#include "tablebases/index/indexer.h"

template <int kCount, class Step>
[[gnu::always_inline]] inline void Unroll(Step&& step) {
  [&]<int... I>(std::integer_sequence<int, I...>) {
    (step.template operator()<I>(), ...);
  }(std::make_integer_sequence<int, kCount>{});
}

// How many of the frames in kMask hold a square below s.
template <uint64_t kMask>
[[gnu::always_inline]] inline int CountBelow(const int* frame, int s) {
  return [&]<int... I>(std::integer_sequence<int, I...>) {
    return (0 + ... + (((kMask >> I) & 1) ? static_cast<int>(frame[I] < s) : 0));
  }(std::make_integer_sequence<int, kFrameSize>{});
}

// Rank of a set of one to three numbers in the combinatorial number system.
template <int kCount>
[[gnu::always_inline]] inline uint32_t Combination(const int* v) {
  if constexpr (kCount == 1) {
    return static_cast<uint32_t>(v[0]);
  } else if constexpr (kCount == 2) {
    const uint32_t hi = static_cast<uint32_t>(v[0] > v[1] ? v[0] : v[1]);
    const uint32_t lo = static_cast<uint32_t>(v[0] > v[1] ? v[1] : v[0]);
    return hi * (hi - 1) / 2 + lo;
  } else {
    uint32_t a = static_cast<uint32_t>(v[0]), b = static_cast<uint32_t>(v[1]), c = static_cast<uint32_t>(v[2]);
    if (a > b) std::swap(a, b);
    if (b > c) std::swap(b, c);
    if (a > b) std::swap(a, b);
    return c * (c - 1) * (c - 2) / 6 + b * (b - 1) / 2 + a;
  }
}

// Whether the king to move stands on a square the enumeration of type t counts; always so for
// bishops, rooks and queens, since the kings never touch.
template <int kType>
[[gnu::always_inline]] inline int KingCounted(int other_king, int king) {
  if constexpr (kType >= 3) return 1;
  else return SquareEnumeration[kType][other_king][king] != kNotAllowed;
}

template <int kTable, int kSide, bool kPassant>
constexpr const RangePlan& RangeOf() {
  return kPassant ? kIndexPlan<kTable, kSide>.passant : kIndexPlan<kTable, kSide>.normal;
}

// Lead value and digits of one range of a side, from the frame of normalised squares.
template <int kTable, int kSide, bool kPassant>
[[gnu::always_inline]] inline uint64_t RangeIndex(const int* frame) {
  constexpr const IndexPlan& plan = kIndexPlan<kTable, kSide>;
  constexpr const RangePlan& range = RangeOf<kTable, kSide, kPassant>();
  constexpr int turn = range.turn;
  const int king = frame[FrameOf(plan.mover, kKingSlot)] ^ turn;
  const int other_king = frame[FrameOf(1 - plan.mover, kKingSlot)] ^ turn;
  const int pair = KingPairTable[plan.kind][king][other_king];
  uint64_t index;
  if constexpr (range.lead_count == 0) {
    index = static_cast<uint64_t>(pair);
  } else {
    uint32_t value = 0;
    Unroll<range.lead_count>([&]<int G>() {
      constexpr LeadGroup group = RangeOf<kTable, kSide, kPassant>().lead[G];
      const int counted = KingCounted<group.type>(other_king, king);
      int numbers[3];
      Unroll<group.count>([&]<int J>() {
        const int s = frame[group.frame[J]] ^ turn;
        numbers[J] = SquareEnumeration[group.type][other_king][s] - (counted & (king < s));
      });
      if constexpr (G > 0) {
        const int n = SquareCounts[group.type][other_king] - counted;
        value *= static_cast<uint32_t>(Choose(n, group.count));
      }
      value += Combination<group.count>(numbers);
    });
    // An adjacent king pair (no legal position) reads the total instead of passing the table.
    constexpr int pairs = PairCount(plan.kind);
    index = static_cast<uint64_t>(index_offset_pool[range.offsets_start + (pair < pairs ? pair : pairs)]) + value;
  }
  Unroll<range.digit_count>([&]<int G>() {
    constexpr DigitGroup group = RangeOf<kTable, kSide, kPassant>().digits[G];
    int digits[3];
    Unroll<group.count>([&]<int J>() {
      const int s = frame[group.frame[J]];
      digits[J] = s - (group.pawn ? 8 : 0) - CountBelow<group.skip>(frame, s);
    });
    index = index * static_cast<uint64_t>(Choose(group.squares, group.count)) + Combination<group.count>(digits);
  });
  return index;
}

// The frames out..out+k-2 get the k squares of base.. except the one on square `taken`.
template <int kCount>
[[gnu::always_inline]] inline void SelectOtherPawns(int* frame, int base, int taken, int out) {
  if constexpr (kCount == 2) {
    frame[out] = frame[base] == taken ? frame[base + 1] : frame[base];
  } else if constexpr (kCount == 3) {
    frame[out] = frame[base] == taken ? frame[base + 1] : frame[base];
    frame[out + 1] = frame[base] == taken || frame[base + 1] == taken ? frame[base + 2] : frame[base + 1];
  }
}

// The en-passant range: capturer, pushed pawn and capture code from the normalised square.
template <int kTable, int kSide>
[[gnu::always_inline]] inline uint64_t PassantIndex(int* frame, int square) {
  constexpr const IndexPlan& plan = kIndexPlan<kTable, kSide>;
  constexpr bool up = plan.mover == 0;  // the mover's pawns run towards rank 8
  constexpr int mover_pawns = FrameOf(plan.mover, SlotOfType(kPawnType));
  constexpr int waiting_pawns = FrameOf(1 - plan.mover, SlotOfType(kPawnType));
  const int file = square & 7;
  const int pushed = up ? square - 8 : square + 8;
  frame[kFrameEnPassant] = square;
  frame[kFrameOrigin] = up ? square + 8 : square - 8;
  frame[kFramePushed] = pushed;
  // The pawn on the lower square takes first: the one on the file below the target when there is one.
  const int lower_file_square = up ? square - 9 : square + 7;
  bool lower_file = false;
  Unroll<plan.mover_pawns>([&]<int J>() { lower_file |= frame[mover_pawns + J] == lower_file_square; });
  lower_file &= file != 0;
  const int capturer = lower_file ? lower_file_square : (up ? square - 7 : square + 9);
  const int code = lower_file ? file + 6 : file;
  frame[kFrameCapturer] = capturer;
  SelectOtherPawns<plan.mover_pawns>(frame, mover_pawns, capturer, kFrameMoverPawns);
  SelectOtherPawns<plan.waiting_pawns>(frame, waiting_pawns, pushed, kFrameWaitingPawns);
  return RangeIndex<kTable, kSide, true>(frame) * kCaptureCodes + static_cast<uint64_t>(code);
}

template <int kTable, int kSide>
uint64_t IndexTableSide(const TablePieceList& first, const TablePieceList& second, int enpassant_square, int flip) {
  constexpr const IndexPlan& plan = kIndexPlan<kTable, kSide>;
  if constexpr (plan.twin) {
    return IndexTableSide<kTable, 0>(second, first, enpassant_square, flip == 0 ? 1 : 0);
  } else {
    const int32_t* lists[2] = {first.squares, second.squares};
    const int king = lists[plan.mover][kKingSlot];
    int mask;
    if constexpr (plan.kind == kPawnKind) mask = FileMirrorMask[king] ^ FlipMask[flip != 0];
    else mask = QuadrantMask[king];
    int frame[kFrameSize];
    Unroll<2 * kListSlots>([&]<int I>() {
      if constexpr ((plan.reads >> I) & 1) frame[I] = lists[I / kListSlots][I % kListSlots] ^ mask;
    });
    if constexpr (plan.kind == kPawnlessKind) {
      const int k = frame[FrameOf(plan.mover, kKingSlot)], other = frame[FrameOf(1 - plan.mover, kKingSlot)];
      if (!(TriangleFlags[k] && (OffDiagonalFlags[k] || LowerHalfFlags[other])))
        Unroll<2 * kListSlots>([&]<int I>() {
          if constexpr ((plan.reads >> I) & 1) frame[I] = DiagonalReflection[frame[I]];
        });
    }
    if constexpr (plan.en_passant) {
      if (enpassant_square != kNoEnPassantSquare)
        return plan.normal.size + PassantIndex<kTable, kSide>(frame, enpassant_square ^ mask);
    }
    return RangeIndex<kTable, kSide, false>(frame);
  }
}
