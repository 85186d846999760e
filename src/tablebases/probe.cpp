/*
 * Scores a position from the tables. ProbeTablebaseScore lists the men of both colours, finds the
 * table by material, lets the table's indexer compute the entry number and has FetchTableValue
 * read it through the block cache. The stored value is then turned into a search score for the
 * side to move. A missing table, file or value makes the probe return 0 and leaves the caller's
 * score untouched.
 */
#include "tablebases/probe.h"

#include <cstdlib>

#include "board/board.h"
#include "tablebases/cache.h"
#include "tablebases/directory.h"
#include "tablebases/registry.h"

int tb_probe_men = 0;

namespace {

// Lies outside the squares 0 to 63, so it cannot be mistaken for a target.
constexpr int kNoEnPassantSquare = 127;
constexpr int kMostMenOfOneKind = 3;
constexpr int kKingSlot = 15;
constexpr int kFirstSlotOf[7] = {0, 0, 3, 6, 9, 12, 15};  // by piece type
constexpr int kBlockEntries[2] = {kBlockBytes, kBlockBytes / 2};  // one-byte and wide entries
// A stored byte of 1..126 or -126..-1 is a distance offset by this much.
constexpr int kByteValueOffset = 32640;
constexpr int kDrawValue = 0;

// The one position of kppkp (side 1) whose distance passes the byte coding.
constexpr int kLongLossTable = 36;
// One nearer to zero than -32640, the longest loss a byte can express, so these entries are
// answered from the list of indices.
constexpr int kLongLossValue = -32639;
constexpr uint64_t kLongLossIndices[] = {71071628, 67775659, 59592489, 56858640, 56849992, 56811076, 56802428};

// Byte 126 becomes 32766 and 1 becomes 32641. The next value down, 32640, is held by -128 and its
// negative by -127, as 127 is taken for an unavailable value.
int TranslateStoredByte(int g) {
  if (g == 0) return kDrawValue;
  if (g == 127) return kValueNotAvailable;
  if (g == -128) return kByteValueOffset;
  if (g == -127) return -kByteValueOffset;
  return g > 0 ? g + kByteValueOffset : g - kByteValueOffset;
}

void FillPieceList(const Position& p, Color colour, TablePieceList& list, int* counts) {
  for (PieceType type = pawn; type <= queen; type++) {
    int n = 0;
    for (Bitboard men = p.bitboards[colour][type]; men; n++) {
      const Square square = FindHighestBit(men);
      men &= ~(Bitboard{1} << square);
      // Only three squares fit a kind, but n counts on, so the material lookup gets the true
      // number. Squares go in from the highest down, and slots without a man are not written.
      if (n < kMostMenOfOneKind) list.squares[kFirstSlotOf[type] + n] = square;
    }
    counts[type - 1] = n;
  }
  list.squares[kKingSlot] = p.king_square[colour];
}

// The ply's en-passant target when a capture there is possible as the position stands: the
// pushed pawn in place, a pawn of the side to move beside it, the passed-over and start squares
// empty; else none.
int EnPassantArgument(const SearchBlock* block, int ply, Color side) {
  const int target = block->ply_state[ply].enpassant_target;
  if (target == 0) return kNoEnPassantSquare;
  const Position& p = block->position;
  const Color other = side ^ 1;
  const int step = CastleSquares[side].enpassant_offset;  // from the target to the pushed pawn
  const int pushed = target + step, start = target - step;
  // Checked before the board is indexed with these squares.
  if (pushed < 0 || pushed > 63 || start < 0 || start > 63) return kNoEnPassantSquare;
  if (RankOf(target) != (side == white ? 5 : 2)) return kNoEnPassantSquare;
  if (p.board[pushed] != CodeOf(other, pawn) || p.board[target] != 0 || p.board[start] != 0)
    return kNoEnPassantSquare;
  // The file tests keep the neighbouring square from wrapping round to another rank.
  const bool left = FileOf(pushed) > 0 && p.board[pushed - 1] == CodeOf(side, pawn);
  const bool right = FileOf(pushed) < 7 && p.board[pushed + 1] == CodeOf(side, pawn);
  return left || right ? target : kNoEnPassantSquare;
}

// One available chunk is enough. The acquire load makes visible what a thread wrote before setting
// the flag with release order.
bool SideHasFile(const TablebaseDescriptor& table, int side) {
  const int file_side = FileSideOf(table, side);
  const int chunks = ChunkCountOf(table, file_side);
  for (int chunk = 0; chunk < chunks; chunk++)
    if (table.file_available[file_side][chunk].load(std::memory_order_acquire)) return true;
  return false;
}

}  // namespace

// A step of one in the table value is two in the score: 32766 and 32765 end up 2 apart. Draws take
// the side's own draw value instead of zero.
int ScoreOfTableValue(int value, Color side) {
  if (value > 0) return 2 * value - (MateValue - 2);
  if (value < 0) return 2 * value + (MateValue - 4);
  return side_draw_value[side];
}

int FetchTableValue(int k, int side, uint64_t index) {
  const TablebaseDescriptor& table = tablebase_directory[k];
  // From here on side means the side whose file is read, which also holds for the comparison with
  // side 1 below.
  side = FileSideOf(table, side);
  if (tablebase_cache.cache_slots == 0 || !table.block_buckets[side]) return kValueNotAvailable;
  if (index >= table.entry_count[side]) return kValueNotAvailable;
  if (table.table_flags & WideEntries) {
    const uint32_t block = static_cast<uint32_t>(index / kBlockEntries[1]);
    const int offset = static_cast<int>(index % kBlockEntries[1]) * 2;
    const int low = ReadTableByte(k, side, block, offset);
    if (low == kValueNotAvailable) return kValueNotAvailable;
    const int high = ReadTableByte(k, side, block, offset + 1);
    if (high == kValueNotAvailable) return kValueNotAvailable;
    // The low byte comes first and is stripped of its sign, while the high byte keeps its own:
    // high -1 and low -2 give -256 + 254 = -2.
    return high * 256 + (low & 255);
  }
  // Has to come before the byte is read, since the byte cannot carry this value.
  if (k == kLongLossTable && side == 1)
    for (uint64_t long_loss : kLongLossIndices)
      if (index == long_loss) return kLongLossValue;
  const int g = ReadTableByte(k, side, static_cast<uint32_t>(index / kBlockEntries[0]),
                              static_cast<int>(index % kBlockEntries[0]));
  return g == kValueNotAvailable ? kValueNotAvailable : TranslateStoredByte(g);
}

int ProbeTablebaseScore(SearchBlock* block, int ply, Color side, int* score) {
  const Position& p = block->position;
  TablePieceList lists[2];
  int counts[kMaterialLevels];
  FillPieceList(p, white, lists[white], counts);
  FillPieceList(p, black, lists[black], counts + kMaterialKinds);
  // The counts hold white's kinds first, then black's. A negative entry means the table has the
  // colours the other way round.
  const int entry = FindMaterialEntry(counts);
  if (entry == 0) return 0;
  const int k = std::abs(entry);
  const TablebaseDescriptor& table = tablebase_directory[k];
  const bool reversed = entry < 0;
  const Color first = reversed ? black : white;
  // With entry -36 table 36 is used and black plays its first side, so black to move reads side 0
  // and white to move side 1.
  const int table_side = side == first ? 0 : 1;
  if (!SideHasFile(table, table_side)) return 0;
  const PositionIndexer indexer = table_side == 0 ? table.index_white : table.index_black;
  if (!indexer) return 0;
  // The lists go in by the table's order of sides, not by colour; the last argument tells the
  // indexer that the colours are exchanged.
  const uint64_t index =
      indexer(lists[first], lists[first ^ 1], EnPassantArgument(block, ply, side), reversed ? 1 : 0);
  const int value = FetchTableValue(k, table_side, index);
  if (value == kValueNotAvailable) return 0;
  *score = ScoreOfTableValue(value, side);
  return 1;
}
