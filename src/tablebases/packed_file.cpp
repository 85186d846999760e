/*
 * Opens compressed table files and decodes their blocks. ReadPackedFileHeader validates the header
 * and turns it into a decoder holding block offsets, match distances and a prefix code; the
 * decoder is owned by the caller until ReleasePackedDecoder. For a block, PrepareBlockUnpacker
 * must run first, then LoadPackedBlock brings the packed bytes in, and UnpackBlock expands them
 * into the output area. Both the header tables and the blocks are read through BitReader, which
 * tolerates reading past the end and leaves it to its callers to test Overrun.
 */
#include "tablebases/packed_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace {

// Places of the failed tests, the high part of an UnpackError.
enum UnpackPlace : int {
  PlaceMissingOut = 1,
  PlaceFirstRead,
  PlaceSignature,
  PlaceBlockShiftOrLength,
  PlaceDistanceCount,
  PlaceFixedWord,
  PlaceBeyondFile,
  PlaceHeaderMemory,
  PlaceHeaderRead,
  PlaceChecksum,
  PlaceDecoderMemory,
  PlaceCodeLengths,
  PlaceDecodeTable,
  PlaceBlockTable,
  PlaceLoadArgument = 20,
  PlaceLoadIndex,
  PlacePackedLength,
  PlaceUnpackedLength,
  PlaceBlockRead,
  PlaceUnpackArgument = 30,
  PlaceLengthWanted,
  PlaceBitsRunOut,
  PlaceMatchDistance,
};

// A checksum failure is 10 * 256 + 6 = 2566, and its low byte gives back kind 6. Kinds must
// therefore stay below 256; as places start at 1, an error is never 0.
constexpr int Error(int place, int kind) { return place * 256 + kind; }

constexpr int kSignatureTextBytes = 58;
constexpr int kDistanceCountOffset = 71;
constexpr int kRunBits = 4;          // zero run after a zero length in the simple form
constexpr int kWidthBits = 5;        // width of the lengths in the simple form
constexpr int kWidestSimpleLength = 8;
constexpr int kAuxLengthCount = 2 * kAuxSymbols;
constexpr int kLiteralSymbols = 256;
constexpr int kMatchLengthsPerSlot = 32;
constexpr int kShortestCountedMatch = 14;  // c <= 14: length c + 1; above: 2^x + e + 14
constexpr int kRunSymbolBase = 32;         // symbols of 32 and up repeat a length / carry extra bits
constexpr int kShortRunBase = 2;
constexpr int kLongRunBase = 33;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The xor happens on a low bit of 0, the reverse of the usual CRC-32 step, which builds the
// complement of the input byte into the table: entry 255 shifts out eight ones and ends as 0. The
// table is built once, at the first call.
const std::array<uint32_t, 256>& PackedCrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t a = i;
      for (int k = 0; k < 8; k++) a = (a & 1) ? a >> 1 : (a >> 1) ^ 0xEDB88320u;
      t[i] = a;
    }
    return t;
  }();
  return table;
}

// Bits most significant first; bytes past the end read as zero, and reading past it is noted.
class BitReader {
 public:
  BitReader(const uint8_t* begin, const uint8_t* end) : next_(begin), end_(end), limit_((end - begin) * uint64_t{8}) {}

  // Refill leaves at least 57 bits held, enough for the 32 that fit the result. Zero needs its own
  // case because shifting a 64-bit value by 64 is undefined.
  uint32_t Peek(int n) {
    Refill();
    return n == 0 ? 0 : static_cast<uint32_t>(window_ >> (64 - n));
  }
  // The bits must already be held, so a Peek or Refill has to come before.
  void Consume(int n) {
    window_ <<= n;
    held_ -= n;
    consumed_ += n;
  }
  uint32_t Read(int n) {
    const uint32_t v = Peek(n);
    Consume(n);
    return v;
  }
  // After 13 bits this drops 3 to reach 16; on a byte boundary it drops none.
  void SkipToByte() {
    Refill();
    Consume(static_cast<int>((8 - consumed_ % 8) % 8));
  }
  // Counts bits consumed, not bytes loaded ahead, so using the input up to its very last bit is no
  // overrun.
  bool Overrun() const { return consumed_ > limit_; }
  uint64_t ConsumedBits() const { return consumed_; }

 private:
  void Refill() {
    while (held_ <= 56) {
      const uint64_t byte = next_ < end_ ? *next_ : 0;
      ++next_;
      // New bytes go right below the held bits: with 10 held, the byte is shifted by 46 and fills
      // bits 46 to 53.
      window_ |= byte << (56 - held_);
      held_ += 8;
    }
  }

  uint64_t window_ = 0;
  int held_ = 0;
  const uint8_t* next_;
  const uint8_t* end_;
  uint64_t limit_;
  uint64_t consumed_ = 0;
};

// A direct entry such as 65 * 32 + 7 = 2087 splits into length 7 and symbol 65. A negative entry
// leads to a pair of nodes, and each further bit picks one of the two until a leaf is met. An
// entry with length 0 yields its symbol without consuming input.
template <int DirectBits, int Symbols>
int DecodeSymbol(BitReader& reader, const DecodeTable<DirectBits, Symbols>& table) {
  int entry = table.entries[reader.Peek(DirectBits)];
  if (entry >= 0) {
    reader.Consume(entry & kLongestCode);
    return entry >> 5;
  }
  reader.Consume(DirectBits);
  int node = -entry;
  for (;;) {
    const int value = table.entries[node + static_cast<int>(reader.Read(1))];
    if (value >= 0) return value >> 5;
    node = -value;
  }
}

// Canonical prefix code of the lengths into the table; false for a code that is no complete
// prefix code (or a single code of a length other than 1).
template <int DirectBits, int Symbols>
bool BuildDecodeTable(DecodeTable<DirectBits, Symbols>& table, const uint8_t* lengths) {
  constexpr int kDirect = 1 << DirectBits;
  constexpr int kRoom = kDirect + 2 * Symbols;
  int count[kLongestCode + 1] = {};
  int coded = 0, single = 0;
  for (int s = 0; s < Symbols; s++) {
    // Must precede the counting, since the length indexes count.
    if (lengths[s] > kLongestCode) return false;
    if (lengths[s]) {
      count[lengths[s]]++;
      coded++;
      single = s;
    }
  }
  // Zero marks a slot as still free for the long codes below; with no codes at all the table stays
  // zero and decodes to symbol 0.
  std::memset(table.entries, 0, sizeof table.entries);
  if (coded == 0) return true;
  if (coded == 1) {
    if (lengths[single] != 1) return false;
    // The length is left out, so the sole symbol costs no bits. With several symbols the largest
    // entry is 1023 * 32 + 31 = 32767, just within 16 bits.
    for (int i = 0; i < kDirect; i++) table.entries[i] = static_cast<int16_t>(single * 32);
    return true;
  }
  // Folds the code tree up from the longest length: two nodes make one parent, so an odd number
  // means a gap. Lengths 1, 2, 2 give 2 at length 2, then 1 + 1 at length 1, and end at the single
  // root.
  uint64_t sum = 0;
  for (int l = kLongestCode; l >= 1; l--) {
    sum += count[l];
    if (sum & 1) return false;
    sum >>= 1;
  }
  if (sum != 1) return false;

  // First code of each length, counting on from the shorter ones: lengths 1, 2, 2 get the codes 0,
  // 10 and 11.
  uint32_t next_code[kLongestCode + 2] = {};
  uint32_t code = 0;
  for (int l = 1; l <= kLongestCode; l++) {
    code = (code + count[l - 1]) << 1;
    next_code[l] = code;
  }
  // Node pairs lie behind the direct entries, so their indices are never 0 and their negatives
  // cannot be taken for a free slot.
  int next_node = kDirect;
  for (int s = 0; s < Symbols; s++) {
    const int l = lengths[s];
    if (!l) continue;
    const uint32_t c = next_code[l]++;
    const int16_t leaf = static_cast<int16_t>(s * 32 + l);
    if (l <= DirectBits) {
      // A short code fills each entry that begins with it: with 13 direct bits, code 10 covers
      // 4096 to 6143.
      const uint32_t first = c << (DirectBits - l), last = (c + 1) << (DirectBits - l);
      for (uint32_t i = first; i < last; i++) table.entries[i] = leaf;
      continue;
    }
    // The top bits choose the direct slot and the rest walk down the nodes, adding pairs where
    // none exist; a 15-bit code over 13 direct bits takes two steps. Meeting a leaf on the way
    // would mean that one code begins another.
    int16_t* slot = &table.entries[c >> (l - DirectBits)];
    for (int bit = l - DirectBits - 1; bit >= 0; bit--) {
      if (*slot == 0) {
        if (next_node + 2 > kRoom) return false;
        *slot = static_cast<int16_t>(-next_node);
        next_node += 2;
      } else if (*slot > 0) {
        return false;
      }
      slot = &table.entries[-*slot + static_cast<int>((c >> bit) & 1)];
    }
    *slot = leaf;
  }
  return true;
}

// The simple form: a flag for all zero, else a width and one length per symbol, a zero length
// followed by a run of further zeros.
bool ReadSimpleLengths(BitReader& reader, uint8_t* lengths, int count) {
  std::memset(lengths, 0, count);
  if (reader.Read(1)) return true;
  const int width = static_cast<int>(reader.Read(kWidthBits));
  if (width == 0 || width > kWidestSimpleLength) return false;
  for (int i = 0; i < count;) {
    const int length = static_cast<int>(reader.Read(width));
    lengths[i++] = static_cast<uint8_t>(length);
    if (length == 0) {
      // The run counts zeros beyond the one just stored, so a single zero length and its run cover
      // up to 16 symbols. They are skipped, not written, as the array was cleared.
      const int run = static_cast<int>(reader.Read(kRunBits));
      if (i + run > count) return false;
      i += run;
    }
    if (reader.Overrun()) return false;
  }
  return true;
}

// Reads the main code's lengths through two auxiliary codes. A first symbol below 32 is one
// length; from 32 up it is a length to repeat, and the second code gives the count. So 37 followed
// by 3 means length 5 for five symbols.
bool ReadMainLengths(BitReader& reader, uint8_t* lengths) {
  std::memset(lengths, 0, kMainSymbols);
  if (reader.Read(1)) return true;
  uint8_t aux_lengths[kAuxLengthCount];
  if (!ReadSimpleLengths(reader, aux_lengths, kAuxLengthCount)) return false;
  DecodeTable<kAuxDirectBits, kAuxSymbols> code_a, code_b;
  if (!BuildDecodeTable(code_a, aux_lengths) || !BuildDecodeTable(code_b, aux_lengths + kAuxSymbols)) return false;
  for (int i = 0; i < kMainSymbols;) {
    const int s = DecodeSymbol(reader, code_a);
    if (s < kRunSymbolBase) {
      lengths[i++] = static_cast<uint8_t>(s);
    } else {
      const int t = DecodeSymbol(reader, code_b);
      uint64_t run;
      if (t < kRunSymbolBase) {
        run = static_cast<uint64_t>(t) + kShortRunBase;
      } else {
        const int extra_bits = t - kRunSymbolBase;
        // Short runs reach 33 and this form goes on from 34: 3 extra bits holding 5 give 8 + 5 +
        // 33 = 46. The sum is 64 bits wide because up to 31 extra bits can be asked for.
        run = (uint64_t{1} << extra_bits) + reader.Read(extra_bits) + kLongRunBase;
      }
      if (i + run > kMainSymbols) return false;
      std::memset(lengths + i, s - kRunSymbolBase, run);
      i += static_cast<int>(run);
    }
    if (reader.Overrun()) return false;
  }
  return true;
}

// Tests the layout only: 58 printable characters, a line end and four zero bytes. The wording is
// not compared.
bool SignatureHasItsForm(const uint8_t* header) {
  for (int i = 0; i < kSignatureTextBytes; i++)
    if (header[i] < 0x20 || header[i] > 0x7E) return false;
  return header[58] == '\r' && header[59] == '\n' && header[60] == 0 && header[61] == 0 && header[62] == 0 &&
         header[63] == 0;
}

}  // namespace

uint32_t ComputePackedCrc(const uint8_t* bytes, size_t length) {
  const auto& table = PackedCrcTable();
  uint32_t crc = 0;
  for (size_t i = 0; i < length; i++) crc = table[(crc ^ bytes[i]) & 255] ^ (crc >> 8);
  return crc;
}

// Sizes are checked against the file length before memory is taken for them, and the checksum
// before the variable tables are decoded.
int ReadPackedFileHeader(PackedFileDecoder** out, int descriptor, uint64_t file_length) {
  if (!out) return Error(PlaceMissingOut, UnpackBadArgument);
  *out = nullptr;
  uint8_t fixed[kPackedFixedHeaderBytes];
  if (ReadFileAt(descriptor, fixed, sizeof fixed, 0) != kPackedFixedHeaderBytes)
    return Error(PlaceFirstRead, UnpackReadError);
  if (!SignatureHasItsForm(fixed)) return Error(PlaceSignature, UnpackReadError);
  const uint64_t header_length = BigEndian32(fixed + 64);
  const int block_shift = fixed[70];
  if (block_shift > kLargestBlockShift || header_length < kMinimumPackedHeaderBytes)
    return Error(PlaceBlockShiftOrLength, UnpackFileBroken);
  if (fixed[kDistanceCountOffset] != kDistanceSlots) return Error(PlaceDistanceCount, UnpackFileBroken);
  const uint64_t block_count = BigEndian32(fixed + 72);
  if (BigEndian32(fixed + 76) != kPackedFixedWord) return Error(PlaceFixedWord, UnpackFileBroken);
  // The 8 bytes per block after the fixed part are stepped over here, though the checksum covers
  // them.
  const uint64_t table_start = kPackedFixedHeaderBytes + 8 * block_count;
  // One field per block, one for the last block's size and 24 distances, rounded up to bytes: 100
  // blocks at shift 13 take 125 * 13 = 1625 bits, or 204 bytes.
  const uint64_t table_bytes = ((block_count + kDistanceSlots + 1) * block_shift + 7) / 8;
  if (header_length > file_length || table_start + table_bytes + kPackedChecksumBytes > header_length)
    return Error(PlaceBeyondFile, UnpackFileBroken);

  uint8_t* header = static_cast<uint8_t*>(std::malloc(header_length));
  if (!header) return Error(PlaceHeaderMemory, UnpackOutOfMemory);
  std::memcpy(header, fixed, sizeof fixed);
  const uint64_t rest = header_length - kPackedFixedHeaderBytes;
  if (ReadFileAt(descriptor, header + kPackedFixedHeaderBytes, rest, kPackedFixedHeaderBytes) !=
      static_cast<int64_t>(rest)) {
    std::free(header);
    return Error(PlaceHeaderRead, UnpackReadError);
  }
  const uint64_t checked = header_length - kPackedChecksumBytes;
  if (ComputePackedCrc(header, checked) != BigEndian32(header + checked)) {
    std::free(header);
    return Error(PlaceChecksum, UnpackFileBroken);
  }

  auto* decoder = static_cast<PackedFileDecoder*>(std::calloc(1, sizeof(PackedFileDecoder)));
  uint64_t* offsets = static_cast<uint64_t*>(std::malloc((block_count + 1) * sizeof(uint64_t)));
  // Releases everything taken so far; free accepts a null pointer, so it also serves when just one
  // allocation failed.
  auto fail = [&](int code) {
    std::free(header);
    std::free(offsets);
    std::free(decoder);
    return code;
  };
  if (!decoder || !offsets) return fail(Error(PlaceDecoderMemory, UnpackOutOfMemory));

  const uint32_t block_size = uint32_t{1} << block_shift;
  BitReader reader(header + table_start, header + checked);
  offsets[0] = header_length;
  for (uint64_t i = 0; i < block_count; i++) {
    const uint32_t length = reader.Read(block_shift);
    // Only lengths are stored, so the offsets are running sums from the end of the header. A
    // 13-bit field cannot hold 8192, hence 0 stands for a full block.
    offsets[i + 1] = offsets[i] + (length ? length : block_size);
  }
  const uint32_t last_size = reader.Read(block_shift);
  for (uint32_t& distance : decoder->match_distances) distance = reader.Read(block_shift);
  if (reader.Overrun()) return fail(Error(PlaceBlockTable, UnpackFileBroken));
  // The code lengths begin at the next whole byte, after 1632 bits in the case of 1625.
  reader.SkipToByte();
  uint8_t lengths[kMainSymbols];
  if (!ReadMainLengths(reader, lengths) || reader.Overrun()) return fail(Error(PlaceCodeLengths, UnpackFileBroken));
  if (!BuildDecodeTable(decoder->decode_table, lengths)) return fail(Error(PlaceDecodeTable, UnpackFileBroken));

  // The decoder takes over offsets here; no failure can follow, so fail must not be called any
  // more.
  decoder->block_offsets = offsets;
  decoder->block_size = block_size;
  decoder->last_block_size = last_size ? last_size : block_size;
  decoder->block_count = static_cast<uint32_t>(block_count);
  std::free(header);
  *out = decoder;
  return 0;
}

void ReleasePackedDecoder(PackedFileDecoder* decoder) {
  if (!decoder) return;
  std::free(decoder->block_offsets);
  std::free(decoder);
}

// Covers both allocations, with the extra offset that marks the end of the last block. The decoder
// must not be null.
uint64_t PackedDecoderBytes(const PackedFileDecoder* decoder) {
  return sizeof(PackedFileDecoder) + (uint64_t{decoder->block_count} + 1) * sizeof(uint64_t);
}

// The -1 in expected_size makes UnpackBlock refuse every length until a block has been loaded.
void PrepareBlockUnpacker(BlockUnpacker* unpacker, uint8_t* output_area) {
  unpacker->unpacker_magic = kUnpackerMagic;
  unpacker->output_area = output_area;
  unpacker->expected_size = -1;
  unpacker->packed_length = -1;
  unpacker->block_index = -1;
  unpacker->output_cursor = 0;
}

// Requires a prepared unpacker with an output area. The packed length comes from two neighbouring
// offsets, which is why the offset list has one entry more than there are blocks.
int LoadPackedBlock(BlockUnpacker* unpacker, const PackedFileDecoder* decoder, int descriptor, uint32_t block_index) {
  if (!unpacker || unpacker->unpacker_magic != kUnpackerMagic || !decoder || !unpacker->output_area)
    return Error(PlaceLoadArgument, UnpackBadArgument);
  if (block_index >= decoder->block_count) return Error(PlaceLoadIndex, UnpackBadArgument);
  const bool last = block_index + 1 == decoder->block_count;
  const uint32_t expected = last ? decoder->last_block_size : decoder->block_size;
  const uint64_t start = decoder->block_offsets[block_index];
  const uint64_t packed = decoder->block_offsets[block_index + 1] - start;
  // Headers may announce blocks of up to 65536 bytes, but the input area holds 8192, so larger
  // ones are refused here.
  if (packed > kPackedBlockRoom) return Error(PlacePackedLength, UnpackFileBroken);
  if (expected > kPackedBlockRoom) return Error(PlaceUnpackedLength, UnpackFileBroken);
  unpacker->block_index = static_cast<int32_t>(block_index);
  unpacker->expected_size = static_cast<int32_t>(expected);
  unpacker->packed_length = static_cast<int32_t>(packed);
  if (ReadFileAt(descriptor, unpacker->input_area, packed, start) != static_cast<int64_t>(packed))
    return Error(PlaceBlockRead, UnpackReadError);
  std::memset(unpacker->input_area + packed, 0, kInputSpareBytes);
  // Equal lengths mark a block stored as it is. Setting the cursor to its full size makes
  // UnpackBlock return at once instead of decoding raw bytes.
  if (packed == expected) {
    std::memcpy(unpacker->output_area, unpacker->input_area, packed);
    unpacker->output_cursor = static_cast<int32_t>(expected);
  } else {
    unpacker->output_cursor = 0;
  }
  return 0;
}

int UnpackBlock(BlockUnpacker* unpacker, const PackedFileDecoder* decoder, int length_wanted) {
  if (!unpacker || unpacker->unpacker_magic != kUnpackerMagic || !decoder)
    return Error(PlaceUnpackArgument, UnpackBadArgument);
  if (length_wanted < 1 || length_wanted > unpacker->expected_size) return Error(PlaceLengthWanted, UnpackBadArgument);
  uint8_t* const out = unpacker->output_area;
  int cursor = unpacker->output_cursor;
  // Enough output is already there, as with any stored block.
  if (cursor >= length_wanted) return 0;
  BitReader reader(unpacker->input_area, unpacker->input_area + unpacker->packed_length);
  while (cursor < length_wanted) {
    const int symbol = DecodeSymbol(reader, decoder->decode_table);
    if (symbol < kLiteralSymbols) {
      out[cursor++] = static_cast<uint8_t>(symbol);
    } else {
      // Symbol 300 is 44 past the literals: slot 1 and c = 12, a match of 13 bytes. The plain
      // remainder works for c because 256 is a multiple of 32.
      const int slot = (symbol - kLiteralSymbols) / kMatchLengthsPerSlot;
      const int c = symbol % kMatchLengthsPerSlot;
      uint64_t length;
      if (c <= kShortestCountedMatch) {
        length = static_cast<uint64_t>(c) + 1;
      } else {
        const int extra_bits = c - kShortestCountedMatch;
        // Continues after the counted lengths, which end at 15: c = 15 has one extra bit for 16 or
        // 17, and c = 16 with extra bits 3 gives 4 + 3 + 14 = 21.
        length = (uint64_t{1} << extra_bits) + reader.Read(extra_bits) + kShortestCountedMatch;
      }
      const uint32_t distance = decoder->match_distances[slot];
      // The slot selects one of the file's 24 fixed distances; it has to point at output that
      // already exists.
      if (distance == 0 || distance > static_cast<uint32_t>(cursor)) {
        unpacker->output_cursor = cursor;
        return Error(PlaceMatchDistance, UnpackFileBroken);
      }
      // A match may reach beyond the wanted length, so it is clipped to keep the output within
      // bounds.
      const int n = static_cast<int>(std::min<uint64_t>(length, static_cast<uint64_t>(length_wanted - cursor)));
      const uint8_t* source = out + cursor - distance;
      if (distance >= static_cast<uint32_t>(n)) {
        std::memcpy(out + cursor, source, n);
      } else {
        // Source and target overlap, and bytes written a moment ago must be read again: distance 1
        // repeats the last byte n times. memcpy does not allow this.
        for (int i = 0; i < n; i++) out[cursor + i] = source[i];
      }
      cursor += n;
    }
    // Past the end the reader supplies zeros that may decode to symbols, so each step is checked.
    if (reader.Overrun()) {
      unpacker->output_cursor = cursor;
      return Error(PlaceBitsRunOut, UnpackFileBroken);
    }
  }
  unpacker->output_cursor = cursor;
  return 0;
}
