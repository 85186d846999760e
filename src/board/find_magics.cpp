// Searches slider multipliers that map every relevant occupancy of a square to an entry
// holding its attack set (shift = 64 - relevant bits). Prints the two tables for tables.cpp.
// Run by hand: build/find_magics
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The seed must not be zero, because the shifts and XORs below would then keep the state at zero
// for ever. As it is fixed, each run tries the same candidates in the same order.
uint64_t rng_state = 0x9E3779B97F4A7C15ull;

uint64_t NextRandom() {  // xorshift64*, private to this tool
  rng_state ^= rng_state >> 12;
  rng_state ^= rng_state << 25;
  rng_state ^= rng_state >> 27;
  return rng_state * 0x2545F4914F6CDD1Dull;
}

// ANDing three draws leaves a bit set about one time in eight, so a candidate carries about 8 set
// bits out of 64.
uint64_t SparseRandom() { return NextRandom() & NextRandom() & NextRandom(); }

uint64_t Walk(int square, uint64_t occupied, const int (*steps)[2], bool relevant_only) {
  uint64_t result = 0;
  int rank = square / 8, file = square % 8;
  for (int d = 0; d < 4; d++) {
    int r = rank + steps[d][0], f = file + steps[d][1];
    while (r >= 0 && r < 8 && f >= 0 && f < 8) {
      if (relevant_only) {
        int nr = r + steps[d][0], nf = f + steps[d][1];
        // The last square of a ray is left out of the mask: a man there hides nothing behind it. A
        // rook on square 0 keeps 1 to 6 and 8 to 48, which is 12 squares.
        if (nr < 0 || nr > 7 || nf < 0 || nf > 7) break;
      }
      uint64_t bit = 1ull << (r * 8 + f);
      result |= bit;
      if (!relevant_only && (occupied & bit)) break;
      r += steps[d][0];
      f += steps[d][1];
    }
  }
  return result;
}

const int kBishopSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

uint64_t FindMagic(int square, const int (*steps)[2]) {
  uint64_t mask = Walk(square, 0, steps, true);
  std::vector<int> squares;
  for (int s = 0; s < 64; s++)
    if (mask >> s & 1) squares.push_back(s);
  int n = static_cast<int>(squares.size());
  std::vector<uint64_t> subsets(1u << n), attacks(1u << n), used(1u << n);
  // The bits of k pick the occupied squares, so k = 5 puts men on squares[0] and squares[2].
  for (int k = 0; k < (1 << n); k++) {
    uint64_t subset = 0;
    for (int j = 0; j < n; j++)
      if (k >> j & 1) subset |= 1ull << squares[j];
    subsets[k] = subset;
    attacks[k] = Walk(square, subset, steps, false);
  }
  for (;;) {
    uint64_t magic = SparseRandom();
    if (__builtin_popcountll((mask * magic) & 0xFF00000000000000ull) < 6) continue;
    std::vector<uint8_t> filled(1u << n, 0);
    bool ok = true;
    for (int k = 0; k < (1 << n) && ok; k++) {
      uint64_t index = (subsets[k] * magic) >> (64 - n);
      // Two occupancies may share an entry when their attack sets are equal. The used table needs
      // no clearing, as filled starts at zero for each candidate.
      if (!filled[index]) {
        filled[index] = 1;
        used[index] = attacks[k];
      } else if (used[index] != attacks[k]) {
        ok = false;
      }
    }
    if (ok) return magic;
  }
}

void PrintTable(const char* name, const int (*steps)[2]) {
  std::printf("const uint64_t %s[64] = {\n", name);
  for (int s = 0; s < 64; s++)
    std::printf("%s0x%016llXull,%s", s % 4 == 0 ? "    " : " ",
                static_cast<unsigned long long>(FindMagic(s, steps)), s % 4 == 3 ? "\n" : "");
  std::printf("};\n");
}

}  // namespace

int main() {
  PrintTable("bishop_magic_numbers", kBishopSteps);
  PrintTable("rook_magic_numbers", kRookSteps);
  return 0;
}
