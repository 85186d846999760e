// Test-only: book files read and written byte by byte, apart from the engine's codec, and
// positions and keys from FEN text through the engine's FEN reader.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/build.h"
#include "support/captured_stdout.h"
#include "support/fen_setup.h"

namespace book_test {

constexpr uint32_t kVersion22_8 = 0x00160008;
constexpr size_t kIndexBytes = 131072;
constexpr int kSlots = 32768;

struct Entry {
  uint64_t key;
  uint32_t status;
  float learn;
  bool operator==(const Entry& other) const {
    return key == other.key && status == other.status && std::memcmp(&learn, &other.learn, 4) == 0;
  }
};

inline uint64_t Little(const std::string& bytes, size_t at, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

inline void PutLittle(std::string& bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline float FloatOf(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

inline uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// A book as the file holds it, with every fault of its layout.
struct BookBytes {
  std::map<int, std::vector<Entry>> clusters;  // by slot, slots with a cluster only
  std::map<int, size_t> offsets;
  uint32_t version = 0;
  std::vector<std::string> faults;
};

inline BookBytes ReadBookBytes(const std::string& bytes) {
  BookBytes book;
  auto fault = [&](const std::string& text) { book.faults.push_back(text); };
  if (bytes.size() < kIndexBytes + 4) {
    fault("shorter than an index and a version word");
    return book;
  }
  size_t expected = kIndexBytes;
  for (int slot = 0; slot < kSlots; ++slot) {
    const uint32_t offset = static_cast<uint32_t>(Little(bytes, 4 * slot, 4));
    if (offset == 0xFFFFFFFF) continue;
    if (offset != expected) fault("slot " + std::to_string(slot) + " does not follow the cluster before it");
    if (offset + 4 > bytes.size() - 4) {
      fault("slot " + std::to_string(slot) + " past the end");
      return book;
    }
    const uint32_t count = static_cast<uint32_t>(Little(bytes, offset, 4));
    if (offset + 4 + 16ull * count > bytes.size() - 4) {
      fault("slot " + std::to_string(slot) + " cluster runs past the end");
      return book;
    }
    std::vector<Entry>& entries = book.clusters[slot];
    book.offsets[slot] = offset;
    for (uint32_t i = 0; i < count; ++i) {
      const size_t at = offset + 4 + 16 * i;
      entries.push_back({Little(bytes, at, 8), static_cast<uint32_t>(Little(bytes, at + 8, 4)),
                         FloatOf(static_cast<uint32_t>(Little(bytes, at + 12, 4)))});
      if (static_cast<int>(entries.back().key >> 49) != slot) fault("a key outside its slot");
      if (i > 0 && entries[i - 1].key >= entries[i].key) fault("keys out of order in slot " + std::to_string(slot));
    }
    expected = offset + 4 + 16 * count;
  }
  if (expected + 4 != bytes.size()) fault("size is not the index, the clusters and the version word");
  book.version = static_cast<uint32_t>(Little(bytes, bytes.size() - 4, 4));
  return book;
}

// A valid book of these clusters (by slot; entries sorted here).
inline std::string BookFileBytes(std::map<int, std::vector<Entry>> clusters, uint32_t version = kVersion22_8) {
  std::string index, body;
  std::vector<uint32_t> offsets(kSlots, 0xFFFFFFFF);
  for (auto& [slot, entries] : clusters) {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    offsets[slot] = static_cast<uint32_t>(kIndexBytes + body.size());
    PutLittle(body, entries.size(), 4);
    for (const Entry& e : entries) {
      PutLittle(body, e.key, 8);
      PutLittle(body, e.status, 4);
      PutLittle(body, BitsOf(e.learn), 4);
    }
  }
  for (uint32_t offset : offsets) PutLittle(index, offset, 4);
  std::string file = index + body;
  PutLittle(file, version, 4);
  return file;
}

// The hash key of a FEN position, read by the engine's FEN reader into a scratch block.
inline uint64_t KeyOfFen(const std::string& fen) {
  static SearchBlock* scratch = CreateSearchBlock();
  FenWords split;
  SplitFenWords(fen.c_str(), split);
  const Color kept_side = game.side_to_move;
  test_support::OutputOf([&] { ParseFen(scratch, split.count, split.words, 1); });
  game.side_to_move = kept_side;
  return scratch->position.hash_key;
}

// The book key of the move from before to after, made by mover.
inline uint64_t MoveKey(uint64_t before, uint64_t after, Color mover) {
  return ((after ^ side_keys[mover]) & 0x0000FFFFFFFFFFFFull) | (before & 0xFFFF000000000000ull);
}

inline uint64_t MoveKeyOfFens(const std::string& before, const std::string& after) {
  const Color mover = before.find(" w ") != std::string::npos ? white : black;
  return MoveKey(KeyOfFen(before), KeyOfFen(after), mover);
}

// Entries of one cluster each, by the slots of their keys.
inline std::map<int, std::vector<Entry>> ClustersOf(const std::vector<Entry>& entries) {
  std::map<int, std::vector<Entry>> clusters;
  for (const Entry& e : entries) clusters[static_cast<int>(e.key >> 49)].push_back(e);
  return clusters;
}

// Builds output from input as "create" would with maxply 20, saying nothing; the result's
// book is closed.
inline BookBuildResult BuildQuietly(const std::string& input, const std::string& output, int max_ply = 20) {
  BookBuildRequest request;
  request.output_name = output.c_str();
  request.input_name = input.c_str();
  request.max_ply = max_ply;
  request.version_word = kVersion22_8;
  BookBuildResult result;
  test_support::OutputOf([&] { result = BuildBook(request); });
  if (result.book) std::fclose(result.book);
  result.book = nullptr;
  return result;
}

}  // namespace book_test
