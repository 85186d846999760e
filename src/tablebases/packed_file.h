// Compressed table files: header check, block table and code, and the decoding of one block.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int kPackedSignatureBytes = 64;
constexpr int kPackedFixedHeaderBytes = 80;  // signature, header length, sizes, fixed word
constexpr int kPackedChecksumBytes = 4;
constexpr int kMinimumPackedHeaderBytes = 84;
constexpr int kDistanceSlots = 24;
constexpr int kLargestBlockShift = 16;
constexpr uint32_t kPackedFixedWord = 0x004001F5;
constexpr int kMainSymbols = 1024;     // 256 literals and 768 match symbols
constexpr int kMainDirectBits = 13;
constexpr int kAuxSymbols = 64;        // each of the two codes of the length description
constexpr int kAuxDirectBits = 8;
constexpr int kLongestCode = 31;
constexpr int kPackedBlockRoom = 8192;  // packed or unpacked bytes of one block at most
constexpr int kInputSpareBytes = 4;     // zero bytes after the packed bytes for the bit reader
constexpr uint32_t kUnpackerMagic = 0x79A3F29D;

// Kinds of an UnpackError, a code (place * 256 + kind).
enum UnpackErrorKind : int {
  UnpackReadError = 2,
  UnpackOutOfMemory = 5,
  UnpackFileBroken = 6,
  UnpackBadArgument = 7,
};
inline int UnpackErrorKindOf(int code) { return code & 255; }

// Entries of 16 bits: symbol * 32 + code length, or minus the index of a node pair for codes
// longer than the direct bits.
template <int DirectBits, int Symbols>
struct DecodeTable {
  int16_t entries[(1 << DirectBits) + 2 * Symbols];
};

struct PackedFileDecoder {
  DecodeTable<kMainDirectBits, kMainSymbols> decode_table;
  uint32_t match_distances[kDistanceSlots];
  uint64_t* block_offsets;  // block_count + 1 file offsets: each block's start and the end
  uint32_t block_size;
  uint32_t last_block_size;
  uint32_t block_count;
};

struct BlockUnpacker {
  uint32_t unpacker_magic;
  uint8_t* output_area;  // the cache slot's data
  int32_t expected_size;
  int32_t packed_length;
  int32_t block_index;
  int32_t output_cursor;  // bytes of output produced
  uint8_t input_area[kPackedBlockRoom + kInputSpareBytes];
};

// The checksum of the header: the reflected CRC-32 over the complemented bytes, from 0,
// without a final inversion.
uint32_t ComputePackedCrc(const uint8_t* bytes, size_t length);

// Checks the header of the file open as descriptor (file_length bytes) and builds its
// decoder into *out. Returns 0 or an UnpackError; *out is nullptr on an error.
int ReadPackedFileHeader(PackedFileDecoder** out, int descriptor, uint64_t file_length);
void ReleasePackedDecoder(PackedFileDecoder* decoder);
// Bytes held by a decoder (counted in tb_unpack_bytes).
uint64_t PackedDecoderBytes(const PackedFileDecoder* decoder);

// Starts an unpacker with its start values and output area (nullptr at allocation).
void PrepareBlockUnpacker(BlockUnpacker* unpacker, uint8_t* output_area);
// Reads the packed bytes of block block_index; a stored block is copied to the output at once.
int LoadPackedBlock(BlockUnpacker* unpacker, const PackedFileDecoder* decoder, int descriptor, uint32_t block_index);
// Decodes the loaded block into the output up to length_wanted bytes (1 .. expected size).
int UnpackBlock(BlockUnpacker* unpacker, const PackedFileDecoder* decoder, int length_wanted);
