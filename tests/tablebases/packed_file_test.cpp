// The compressed table format: checksum, a hand-assembled file, damaged files, and round
// trips of the fixture writer's files through the reader.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/input.h"
#include "support/tb_packed_writer.h"
#include "support/tb_setup.h"
#include "tablebases/packed_file.h"
#ifdef MORVIK_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

using test_support::TempDirectory;

// Bits written as text ("0110 1"), most significant first, padded with zero bits to a byte.
void AppendBits(std::vector<uint8_t>& bytes, const std::string& bits) {
  int used = 0;
  for (char c : bits) {
    if (c != '0' && c != '1') continue;
    if (used % 8 == 0) bytes.push_back(0);
    if (c == '1') bytes.back() |= static_cast<uint8_t>(0x80 >> (used % 8));
    used++;
  }
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// Two blocks of 16 bytes (b = 4) coded with four symbols of two bits: 'A' 00, 'B' 01, a match
// of slot 0 (distance 1) and length 1 10, a match of slot 1 (distance 2) of length 16 + one
// extra bit 11. Block 0 "AB" then a match cut at the block end; block 1 (5 bytes) "B", a copy
// of it, "A", a match cut after two bytes.
const char* const kDescription =
    "0"                                    // lengths follow
    "0 00010"                              // two auxiliary codes, lengths of 2 bits
    "00 0001  01  00 1111  00 1100  01"    // A: symbols 2 and 32 of length 1
    "00 1111  00 1111  00 1111  00 1111  00 0001"
    "10 00 0000 10 00 0000 10 00 0000 10"  // B: symbols 35 37 39 41 of length 2
    "00 1111  00 0101"
    "1 01 00000"                           // 65 zeros: repeat 0, run 2^5 + 0 + 33
    "0 0"                                  // 'A' and 'B': length 2
    "1 10 0011100"                         // 189 zeros: run 2^7 + 28 + 33
    "0"                                    // symbol 256: length 2
    "1 00 101"                             // 46 zeros: run 2^3 + 5 + 33
    "0"                                    // symbol 303: length 2
    "1 11 010101111";                      // 720 zeros: run 2^9 + 175 + 33

struct HandFile {
  std::string description = kDescription;
  std::vector<uint8_t> blocks = {0x1C, 0x63, 0x00};
};

std::vector<uint8_t> AssembleHandFile(const HandFile& parts) {
  std::vector<uint8_t> file = test_support::PackSignature();
  file.insert(file.end(), {0, 0, 0, 0, 0, 0, 4, 24, 0, 0, 0, 2, 0x00, 0x40, 0x01, 0xF5});
  file.insert(file.end(), 16, 0);
  // Packed lengths 1 and 2, last block 5 bytes, distances 1, 2, 3 .. 15, 1, 2 .. 9.
  file.insert(file.end(), {0x12, 0x51, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0x78, 0x90});
  AppendBits(file, parts.description);
  Put32(file, 64, static_cast<uint32_t>(file.size() + 4));
  file.insert(file.end(), 4, 0);
  Put32(file, file.size() - 4, ComputePackedCrc(file.data(), file.size() - 4));
  file.insert(file.end(), parts.blocks.begin(), parts.blocks.end());
  return file;
}

// Reads the file's header and every block; the error of the first step that fails (0 none).
int ReadWholeFile(const std::string& name, std::vector<uint8_t>* blocks) {
  const int fd = OpenFileForReading(name.c_str());
  if (fd < 0) return -1;
  PackedFileDecoder* decoder = nullptr;
  int error = ReadPackedFileHeader(&decoder, fd, static_cast<uint64_t>(FileLengthOf(fd)));
  static BlockUnpacker unpacker;
  static uint8_t output[kPackedBlockRoom + 64];
  for (uint32_t b = 0; !error && b < decoder->block_count; b++) {
    PrepareBlockUnpacker(&unpacker, output);
    error = LoadPackedBlock(&unpacker, decoder, fd, b);
    if (!error) error = UnpackBlock(&unpacker, decoder, unpacker.expected_size);
    if (!error && blocks) blocks->insert(blocks->end(), output, output + unpacker.expected_size);
  }
  ReleasePackedDecoder(decoder);
  CloseDescriptor(fd);
  return error;
}

TEST(PackedChecksum, ThreeLettersAndNothing) {
  EXPECT_EQ(ComputePackedCrc(reinterpret_cast<const uint8_t*>("abc"), 3), 0xCADBBEC2u);
  EXPECT_EQ(ComputePackedCrc(nullptr, 0), 0u);
}

TEST(PackedChecksum, IsTheStandardCrcOfTheComplementedBytes) {
#ifndef MORVIK_HAVE_ZLIB
  GTEST_SKIP() << "zlib (zlib1g-dev) is missing: no outside checksum to compare with";
#else
  std::mt19937 random(17);
  for (size_t length : {1, 7, 64, 1000, 65536}) {
    std::vector<uint8_t> bytes(length), complemented(length);
    for (size_t i = 0; i < length; i++) {
      bytes[i] = static_cast<uint8_t>(random());
      complemented[i] = static_cast<uint8_t>(~bytes[i]);
    }
    const uint32_t outside = static_cast<uint32_t>(crc32(0xFFFFFFFFul, complemented.data(), static_cast<uInt>(length))) ^
                             0xFFFFFFFFu;
    EXPECT_EQ(ComputePackedCrc(bytes.data(), length), outside) << length;
  }
#endif
}

TEST(PackedFile, HandAssembledTwoBlockFileDecodes) {
  TempDirectory dir;
  const std::vector<uint8_t> file = AssembleHandFile({});
  test_support::WriteBytes(dir / "hand.emd", file);
  const int fd = OpenFileForReading((dir / "hand.emd").c_str());
  ASSERT_GE(fd, 0);
  PackedFileDecoder* decoder = nullptr;
  ASSERT_EQ(ReadPackedFileHeader(&decoder, fd, file.size()), 0);
  EXPECT_EQ(decoder->block_count, 2u);
  EXPECT_EQ(decoder->block_size, 16u);
  EXPECT_EQ(decoder->last_block_size, 5u);
  EXPECT_EQ(decoder->match_distances[0], 1u);
  EXPECT_EQ(decoder->match_distances[1], 2u);
  EXPECT_EQ(decoder->match_distances[23], 9u);
  EXPECT_EQ(decoder->block_offsets[2] - decoder->block_offsets[0], 3u);
  ReleasePackedDecoder(decoder);
  CloseDescriptor(fd);

  std::vector<uint8_t> blocks;
  ASSERT_EQ(ReadWholeFile(dir / "hand.emd", &blocks), 0);
  EXPECT_EQ(std::string(blocks.begin(), blocks.end()), "ABABABABABABABAB" "BBABA");
}

TEST(PackedFile, DamageIsRefusedWithItsKind) {
  struct Damage {
    const char* what;
    int offset;  // byte changed, -1 none
    uint8_t value;
    bool checksum_fixed;
    HandFile parts;
    int kind;
  };
  HandFile long_run, no_width, early_match, short_bits;
  long_run.description.replace(long_run.description.size() - 9, 9, "010110000");  // e = 176: 721 zeros
  no_width.description.replace(2, 6, " 00000");
  early_match.blocks[0] = 0x80;  // a match before any output
  short_bits.blocks[0] = 0x00;   // four literals, then the bits run out
  const Damage cases[] = {
      {"signature text", 5, 0x07, false, {}, UnpackReadError},
      {"signature line end", 59, 'x', false, {}, UnpackReadError},
      {"signature zero bytes", 62, 1, false, {}, UnpackReadError},
      {"header length below 84", 67, 83, false, {}, UnpackFileBroken},
      {"header length past the file", 66, 0x7F, false, {}, UnpackFileBroken},
      {"block count past the file", 72, 0x10, false, {}, UnpackFileBroken},
      {"byte 71", 71, 23, false, {}, UnpackFileBroken},
      {"fixed word", 79, 0xF6, false, {}, UnpackFileBroken},
      {"checksum", 100, 0x00, false, {}, UnpackFileBroken},
      {"length run past 1024", -1, 0, true, long_run, UnpackFileBroken},
      {"length width 0", -1, 0, true, no_width, UnpackFileBroken},
      {"match before the block", -1, 0, true, early_match, UnpackFileBroken},
      {"bits run out", -1, 0, true, short_bits, UnpackFileBroken},
  };
  TempDirectory dir;
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = AssembleHandFile(c.parts);
    if (c.offset >= 0) file[c.offset] = c.value;
    test_support::WriteBytes(dir / "damaged.emd", file);
    const int error = ReadWholeFile(dir / "damaged.emd", nullptr);
    EXPECT_EQ(UnpackErrorKindOf(error), c.kind) << error;
  }
}

TEST(PackedFile, TruncatedBlockIsAReadError) {
  TempDirectory dir;
  std::vector<uint8_t> file = AssembleHandFile({});
  file.pop_back();
  test_support::WriteBytes(dir / "short.emd", file);
  EXPECT_EQ(UnpackErrorKindOf(ReadWholeFile(dir / "short.emd", nullptr)), UnpackReadError);
}

TEST(PackedFile, BadArgumentsAreRefused) {
  PackedFileDecoder* decoder = nullptr;
  EXPECT_EQ(UnpackErrorKindOf(ReadPackedFileHeader(nullptr, -1, 0)), UnpackBadArgument);
  BlockUnpacker unpacker{};
  EXPECT_EQ(UnpackErrorKindOf(LoadPackedBlock(&unpacker, decoder, -1, 0)), UnpackBadArgument);
  EXPECT_EQ(UnpackErrorKindOf(UnpackBlock(nullptr, decoder, 1)), UnpackBadArgument);
}

struct RoundTrip {
  const char* what;
  std::vector<uint8_t> data;
  test_support::PackOptions options;
};

std::vector<RoundTrip> RoundTripCases() {
  std::vector<RoundTrip> cases;
  std::mt19937 random(5);
  std::vector<uint8_t> noise(3 * 8192 + 100);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  cases.push_back({"stored blocks", noise, {}});
  cases.push_back({"all zero", std::vector<uint8_t>(2 * 8192 + 17, 0), {}});
  cases.push_back({"one symbol", std::vector<uint8_t>(8192 + 3, 0x55), {false, {}}});
  std::vector<uint8_t> runs;
  for (int i = 0; runs.size() < 8192 * 2; i++) runs.insert(runs.end(), 1 + i % 37, static_cast<uint8_t>(i * 7));
  test_support::PackOptions distance_one;
  for (uint32_t d = 1; d <= kDistanceSlots; d++) distance_one.distances.push_back(d == 1 ? 1 : 500 + d);
  cases.push_back({"distance 1", runs, distance_one});
  std::vector<uint8_t> pattern;
  while (pattern.size() < 8192 * 3) pattern.push_back(static_cast<uint8_t>(pattern.size() % 301 * 13));
  cases.push_back({"long matches", pattern, {}});
  // Byte k + 1 about 2^(19 - k) times, spread by a fixed shuffle: codes of up to 20 bits.
  std::vector<uint8_t> skewed;
  for (int k = 0; k < 20; k++) skewed.insert(skewed.end(), size_t{1} << (19 - k), static_cast<uint8_t>(k + 1));
  std::shuffle(skewed.begin(), skewed.end(), std::mt19937(9));
  cases.push_back({"codes longer than 13 bits", skewed, {false, {}}});
  return cases;
}

TEST(PackedFile, WriterFilesReadBackExactly) {
  TempDirectory dir;
  for (const RoundTrip& c : RoundTripCases()) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file = test_support::PackTableBytes(c.data, c.options);
    test_support::WriteBytes(dir / "round.emd", file);
    std::vector<uint8_t> back;
    ASSERT_EQ(ReadWholeFile(dir / "round.emd", &back), 0);
    EXPECT_TRUE(back == c.data);
  }
}

TEST(PackedFile, RoundTripCasesCoverTheirBlockForms) {
  const std::vector<RoundTrip> cases = RoundTripCases();
  // Stored: no smaller than the data itself; all zero: a byte a block.
  EXPECT_GE(test_support::PackTableBytes(cases[0].data).size(), cases[0].data.size());
  EXPECT_LT(test_support::PackTableBytes(cases[1].data).size(), 200u);
  std::vector<uint64_t> frequencies(kMainSymbols, 0);
  for (uint8_t b : cases[5].data) frequencies[b]++;
  const std::vector<uint8_t> lengths = test_support::CodeLengthsOf(frequencies);
  EXPECT_GT(*std::max_element(lengths.begin(), lengths.end()), kMainDirectBits);
}

}  // namespace
