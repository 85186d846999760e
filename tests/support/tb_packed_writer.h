// Test-only writer of compressed table files: 8192-byte blocks, 24 match distances chosen for
// the file, greedy matches, one canonical prefix code of at most 31 bits over the 1024 symbols,
// stored blocks where coding does not pay. Also the plain writer.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

#include "tablebases/packed_file.h"

namespace test_support {

// Also the bit width of a block table field, so packed lengths and distances have to stay below
// 8192.
constexpr int kPackBlockShift = 13;
constexpr int kPackBlockBytes = 1 << kPackBlockShift;
constexpr int kPackLiterals = 256;
// A match symbol is 256 + slot * 32 + c, so 24 slots end at symbol 1023.
constexpr int kPackLengthSymbols = 32;  // per distance slot
constexpr int kPackShortestMatch = 3;
constexpr int kPackDistanceCandidates = 512;
// Used as a divisor for the step, not as a cap: 31 blocks give step 1 and all 31 are looked at.
constexpr size_t kPackSampledBlocks = 16;  // blocks looked at to choose the distances
// Our own line in the signature: 58 printable characters, then CR LF and four zero bytes.
constexpr char kPackSignatureText[] = "Morvik test table file, written by the fixture writer     ";
static_assert(sizeof kPackSignatureText - 1 == 58, "the signature text has 58 characters");

struct PackOptions {
  bool matches = true;
  // When given, it needs at least 24 entries, since the matcher indexes every slot. A distance of
  // 0 switches its slot off.
  std::vector<uint32_t> distances;  // the 24 slots; chosen from the data when empty
};

// The 64 signature bytes: the text line, CR LF, four zero bytes.
inline std::vector<uint8_t> PackSignature() {
  std::vector<uint8_t> bytes(kPackedSignatureBytes, 0);
  std::memcpy(bytes.data(), kPackSignatureText, sizeof kPackSignatureText - 1);
  bytes[58] = '\r';
  bytes[59] = '\n';
  return bytes;
}

// Packs bits from the high end of each byte down: Put(5, 3) then Put(1, 2) leaves 10101000. The
// unused tail of the last byte stays zero.
class BitWriter {
 public:
  void Put(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
      // A byte is opened only when a bit needs it, so a writer that got no bits, or only Puts of
      // zero bits, holds no bytes.
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      used_++;
    }
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t used_ = 0;
};

// Code lengths of a Huffman code of the frequencies, none above 31: one symbol gets length 1,
// no symbol leaves every length 0.
inline std::vector<uint8_t> CodeLengthsOf(std::vector<uint64_t> frequencies) {
  // Frequencies come by value because a tree that is too deep flattens them and goes round again.
  const size_t n = frequencies.size();
  std::vector<uint8_t> lengths(n, 0);
  for (;;) {
    std::vector<size_t> used;
    for (size_t s = 0; s < n; s++)
      if (frequencies[s]) used.push_back(s);
    if (used.empty()) return lengths;
    if (used.size() == 1) {
      lengths[used[0]] = 1;
      return lengths;
    }
    struct Node {
      uint64_t weight;
      // A leaf has left == -1 and keeps its symbol in right; an inner node holds two indexes into
      // nodes.
      int left, right;
    };
    std::vector<Node> nodes;
    using Entry = std::pair<uint64_t, int>;
    // Pairs compare by weight, then by node index, so equal weights merge in a fixed order and the
    // same data gives the same file.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (size_t s : used) {
      nodes.push_back({frequencies[s], -1, static_cast<int>(s)});
      queue.push({frequencies[s], static_cast<int>(nodes.size() - 1)});
    }
    // Joins the two lightest nodes until only the root is left. Frequencies 5, 2, 1 merge to 3,
    // then 8, giving lengths 1, 2, 2.
    while (queue.size() > 1) {
      const Entry a = queue.top();
      queue.pop();
      const Entry b = queue.top();
      queue.pop();
      nodes.push_back({a.first + b.first, a.second, b.second});
      queue.push({a.first + b.first, static_cast<int>(nodes.size() - 1)});
    }
    int longest = 0;
    std::vector<std::pair<int, int>> stack = {{queue.top().second, 0}};
    std::vector<uint8_t> found(n, 0);
    while (!stack.empty()) {
      const auto [node, depth] = stack.back();
      stack.pop_back();
      if (nodes[node].left < 0) {
        // The cap only keeps the value within a byte; longest takes the true depth, so such a tree
        // is still turned down below.
        found[nodes[node].right] = static_cast<uint8_t>(std::min(depth, 255));
        longest = std::max(longest, depth);
      } else {
        stack.push_back({nodes[node].left, depth + 1});
        stack.push_back({nodes[node].right, depth + 1});
      }
    }
    if (longest <= kLongestCode) return found;
    // Halving narrows the ratios and so the depth, while the + 1 keeps a used symbol used: 1000
    // becomes 501, 3 becomes 2, 1 stays 1.
    for (uint64_t& f : frequencies)
      if (f) f = f / 2 + 1;
  }
}

// Canonical code values of the lengths: by length, then by symbol.
inline std::vector<uint32_t> CodeValuesOf(const std::vector<uint8_t>& lengths) {
  int count[kLongestCode + 2] = {};
  for (uint8_t l : lengths) count[l]++;
  // Unused symbols have length 0 and must not move the first code of length 1.
  count[0] = 0;
  uint32_t next[kLongestCode + 2] = {};
  uint32_t code = 0;
  for (int l = 1; l <= kLongestCode; l++) {
    // The first code of a length follows the last one of the length before, shifted by a bit.
    // Lengths 1, 2, 2 give the codes 0, 10, 11.
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint32_t> values(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); s++)
    if (lengths[s]) values[s] = next[lengths[s]]++;
  return values;
}

// Writes a symbol: no bits for a code of one symbol or of none.
inline void PutSymbol(BitWriter& out, const std::vector<uint8_t>& lengths, const std::vector<uint32_t>& values,
                      int symbol, bool single) {
  // CodeLengthsOf gives a lone symbol length 1, yet no bit is written for it, so callers count the
  // nonzero lengths themselves and pass the result as single.
  if (!single) out.Put(values[symbol], lengths[symbol]);
}

// A literal is its byte value with no extra bits; a match carries its slot and length class in
// symbol and the rest of the length in extra.
struct PackToken {
  int symbol;
  int extra_bits;
  uint32_t extra;
};

// The match symbol part of a length: c and its extra bits.
inline void MatchLengthCode(int length, int* c, int* extra_bits, uint32_t* extra) {
  if (length <= 15) {
    *c = length - 1;
    *extra_bits = 0;
    *extra = 0;
    return;
  }
  // Finds x with 2^x <= length - 14 < 2^(x+1). Length 100 leaves 86, so x = 6, c = 20 and extra =
  // 22. The longest match in a block, 8191, gives c = 26, within the 32 symbols of a slot.
  int x = 0;
  while ((2 << x) <= length - 14) x++;
  *c = x + 14;
  *extra_bits = x;
  *extra = static_cast<uint32_t>(length - 14 - (1 << x));
}

// Scores each distance by the positions where three bytes repeat at it, which is the shortest
// match worth a token, and keeps the 24 best.
inline std::vector<uint32_t> ChooseDistances(const std::vector<uint8_t>& data) {
  std::vector<uint64_t> score(kPackDistanceCandidates + 1, 0);
  const size_t blocks = (data.size() + kPackBlockBytes - 1) / kPackBlockBytes;
  const size_t step = std::max<size_t>(1, blocks / kPackSampledBlocks);
  for (size_t b = 0; b < blocks; b += step) {
    // Sources are looked for only from the block's own start, as TokensOfBlock cannot reach into
    // an earlier block either.
    const size_t start = b * kPackBlockBytes, end = std::min(data.size(), start + kPackBlockBytes);
    for (size_t i = start; i + 2 < end; i++)
      for (int d = 1; d <= kPackDistanceCandidates && static_cast<size_t>(d) <= i - start; d++)
        if (data[i] == data[i - d] && data[i + 1] == data[i + 1 - d] && data[i + 2] == data[i + 2 - d]) score[d]++;
  }
  std::vector<uint32_t> order;
  for (int d = 1; d <= kPackDistanceCandidates; d++) order.push_back(static_cast<uint32_t>(d));
  // The stable sort leaves equal scores with the smaller distance first, so empty data yields 1 to
  // 24.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return score[a] > score[b]; });
  order.resize(kDistanceSlots);
  return order;
}

inline std::vector<PackToken> TokensOfBlock(const uint8_t* block, int size, const std::vector<uint32_t>& distances,
                                            bool matches) {
  std::vector<PackToken> tokens;
  for (int p = 0; p < size;) {
    int best_length = 0, best_slot = 0;
    if (matches) {
      for (int slot = 0; slot < kDistanceSlots; slot++) {
        const int d = static_cast<int>(distances[slot]);
        // A distance beyond p would read before the start of the block.
        if (d == 0 || d > p) continue;
        // The source may run into the bytes being matched: a block of 8192 equal bytes becomes one
        // literal and a match of length 8191 at distance 1.
        int length = 0;
        while (p + length < size && block[p + length] == block[p + length - d]) length++;
        // The strict comparison leaves ties to the lowest slot.
        if (length > best_length) {
          best_length = length;
          best_slot = slot;
        }
      }
    }
    if (best_length >= kPackShortestMatch) {
      int c, extra_bits;
      uint32_t extra;
      MatchLengthCode(best_length, &c, &extra_bits, &extra);
      // Slot 2 with length 16 gives 256 + 64 + 15 = 335 and one extra bit.
      tokens.push_back({kPackLiterals + best_slot * kPackLengthSymbols + c, extra_bits, extra});
      p += best_length;
    } else {
      tokens.push_back({block[p], 0, 0});
      p++;
    }
  }
  return tokens;
}

// The code-length description of the main code's lengths.
inline void PutCodeLengths(BitWriter& out, const std::vector<uint8_t>& lengths) {
  // A single 1 bit stands for a code without symbols, and nothing follows it.
  if (std::all_of(lengths.begin(), lengths.end(), [](uint8_t l) { return l == 0; })) {
    out.Put(1, 1);
    return;
  }
  out.Put(0, 1);
  // One step of the run-length form: a goes through the first small code, b through the second,
  // and b is -1 when the step is one plain length.
  struct Step {
    int a, b, extra_bits;
    uint32_t extra;
  };
  std::vector<Step> steps;
  for (size_t i = 0; i < lengths.size();) {
    size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == lengths[i]) run++;
    // A run of two comes out as two plain steps, because only one entry is consumed here.
    if (run < 3) {
      steps.push_back({lengths[i], -1, 0, 0});
      i++;
      continue;
    }
    // Runs of 3 to 33 fit in b alone, as 1 to 31.
    if (run <= 33) {
      steps.push_back({32 + lengths[i], static_cast<int>(run) - 2, 0, 0});
    } else {
      // Longer runs split like match lengths: a run of 100 leaves 67, so x = 6, b = 38 and extra =
      // 3.
      int x = 0;
      while ((size_t{2} << x) <= run - 33) x++;
      steps.push_back({32 + lengths[i], 32 + x, x, static_cast<uint32_t>(run - 33 - (size_t{1} << x))});
    }
    i += run;
  }
  std::vector<uint64_t> fa(kAuxSymbols, 0), fb(kAuxSymbols, 0);
  for (const Step& s : steps) {
    fa[s.a]++;
    if (s.b >= 0) fb[s.b]++;
  }
  const std::vector<uint8_t> la = CodeLengthsOf(fa), lb = CodeLengthsOf(fb);
  std::vector<uint8_t> aux(la);
  aux.insert(aux.end(), lb.begin(), lb.end());
  // The smallest width that holds the longest length: 5 needs 3 bits, 31 needs 5.
  int width = 1;
  for (uint8_t l : aux)
    while ((1 << width) <= l) width++;
  out.Put(0, 1);
  out.Put(static_cast<uint64_t>(width), 5);
  for (size_t i = 0; i < aux.size();) {
    out.Put(aux[i], width);
    // A zero is followed by a 4-bit count of further zeros, so 20 zeros take two entries, with
    // counts 15 and 3. The run may cross from the first code's lengths into the second's.
    if (aux[i] == 0) {
      size_t run = 0;
      while (run < 15 && i + 1 + run < aux.size() && aux[i + 1 + run] == 0) run++;
      out.Put(run, 4);
      i += 1 + run;
    } else {
      i++;
    }
  }
  const auto va = CodeValuesOf(la), vb = CodeValuesOf(lb);
  const bool single_a = std::count_if(la.begin(), la.end(), [](uint8_t l) { return l; }) == 1;
  const bool single_b = std::count_if(lb.begin(), lb.end(), [](uint8_t l) { return l; }) == 1;
  for (const Step& s : steps) {
    PutSymbol(out, la, va, s.a, single_a);
    if (s.b >= 0) {
      PutSymbol(out, lb, vb, s.b, single_b);
      out.Put(s.extra, s.extra_bits);
    }
  }
}

// The file from its parts: the block table's fields (packed lengths, last size, distances),
// the main code's lengths and the packed blocks one after the other.
inline std::vector<uint8_t> AssemblePackedFile(const std::vector<uint32_t>& fields, size_t block_count,
                                               const std::vector<uint8_t>& lengths,
                                               const std::vector<uint8_t>& block_bytes) {
  BitWriter table;
  // A field that needs more than 13 bits would lose its high bits here without notice.
  for (uint32_t f : fields) table.Put(f, kPackBlockShift);
  BitWriter description;
  PutCodeLengths(description, lengths);

  std::vector<uint8_t> file = PackSignature();
  // 80 is the signature and the four 4-byte items after it; the last 4 is the checksum. The sum
  // must agree with what is appended below, up to the blocks.
  const size_t header_length = 80 + 8 * block_count + table.Bytes().size() + description.Bytes().size() + 4;
  // Numbers go out high byte first.
  auto put32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(v >> shift));
  };
  put32(static_cast<uint32_t>(header_length));
  file.insert(file.end(), {0, 0, kPackBlockShift, kDistanceSlots});
  put32(static_cast<uint32_t>(block_count));
  put32(kPackedFixedWord);
  file.insert(file.end(), 8 * block_count, 0);
  file.insert(file.end(), table.Bytes().begin(), table.Bytes().end());
  file.insert(file.end(), description.Bytes().begin(), description.Bytes().end());
  // The checksum covers all bytes before it, so it has to come after the tables and before the
  // blocks, which it leaves out.
  put32(ComputePackedCrc(file.data(), file.size()));
  file.insert(file.end(), block_bytes.begin(), block_bytes.end());
  return file;
}

// Bytes in the last block, with a full one written as 0 because 8192 does not fit in 13 bits. Size
// 20000 gives 3616, size 16384 gives 0.
inline uint32_t LastBlockField(uint64_t size, size_t block_count) {
  const uint64_t last = block_count ? size - (block_count - 1) * uint64_t{kPackBlockBytes} : 0;
  return last == kPackBlockBytes ? 0 : static_cast<uint32_t>(last);
}

// The whole compressed file of the data.
inline std::vector<uint8_t> PackTableBytes(const std::vector<uint8_t>& data, const PackOptions& options = {}) {
  const size_t block_count = (data.size() + kPackBlockBytes - 1) / kPackBlockBytes;
  const std::vector<uint32_t> distances = options.distances.empty() ? ChooseDistances(data) : options.distances;
  // Zero data gets no tokens at all, so the code has no symbols and each block shrinks to a single
  // byte. Empty data counts as zero too.
  const bool all_zero = std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; });

  std::vector<std::vector<PackToken>> tokens(block_count);
  std::vector<uint64_t> frequencies(kMainSymbols, 0);
  // All blocks share one code, so every block is tokenized and counted before the first one is
  // written.
  for (size_t b = 0; b < block_count && !all_zero; b++) {
    const size_t start = b * kPackBlockBytes;
    const int size = static_cast<int>(std::min<size_t>(kPackBlockBytes, data.size() - start));
    tokens[b] = TokensOfBlock(data.data() + start, size, distances, options.matches);
    for (const PackToken& t : tokens[b]) frequencies[t.symbol]++;
  }
  const std::vector<uint8_t> lengths = CodeLengthsOf(frequencies);
  const std::vector<uint32_t> values = CodeValuesOf(lengths);
  const bool single = std::count_if(lengths.begin(), lengths.end(), [](uint8_t l) { return l; }) == 1;

  std::vector<uint8_t> block_bytes;
  std::vector<uint32_t> fields;
  for (size_t b = 0; b < block_count; b++) {
    const size_t start = b * kPackBlockBytes;
    const int size = static_cast<int>(std::min<size_t>(kPackBlockBytes, data.size() - start));
    // A fresh writer for each block makes it start on a byte boundary.
    BitWriter bits;
    for (const PackToken& t : tokens[b]) {
      PutSymbol(bits, lengths, values, t.symbol, single);
      bits.Put(t.extra, t.extra_bits);
    }
    std::vector<uint8_t>& coded = bits.Bytes();
    if (coded.empty()) coded.push_back(0);  // a block of no bits still takes one byte
    // A block is stored raw unless coding makes it smaller. A coded length is therefore always
    // below the block's size, and a field equal to that size, or 0 for a full block, marks a
    // stored one.
    if (coded.size() >= static_cast<size_t>(size)) {
      block_bytes.insert(block_bytes.end(), data.begin() + start, data.begin() + start + size);
      fields.push_back(size == kPackBlockBytes ? 0 : static_cast<uint32_t>(size));
    } else {
      block_bytes.insert(block_bytes.end(), coded.begin(), coded.end());
      fields.push_back(static_cast<uint32_t>(coded.size()));
    }
  }
  // The order is fixed: one length for each block, the last block's size, then the distances.
  fields.push_back(LastBlockField(data.size(), block_count));
  fields.insert(fields.end(), distances.begin(), distances.end());
  return AssemblePackedFile(fields, block_count, lengths, block_bytes);
}

// The compressed file of a side of size zero bytes, without the data in memory: the code of no
// symbols, one byte a block.
inline std::vector<uint8_t> PackZeroTable(uint64_t size) {
  const size_t block_count = static_cast<size_t>((size + kPackBlockBytes - 1) / kPackBlockBytes);
  std::vector<uint32_t> fields(block_count, 1);
  fields.push_back(LastBlockField(size, block_count));
  for (uint32_t d = 1; d <= kDistanceSlots; d++) fields.push_back(d);
  return AssemblePackedFile(fields, block_count, std::vector<uint8_t>(kMainSymbols, 0),
                            std::vector<uint8_t>(block_count, 0));
}

inline bool WriteFileBytes(const std::string& name, const void* bytes, size_t size) {
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes, 1, size, f) == size;
  // The close comes first so that it happens after a short write too, and its result counts
  // because buffered bytes may fail only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace test_support
