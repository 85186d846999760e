// Bit scans over 64-bit square sets.
#pragma once
#include <cstdint>

// Index of the lowest set bit; 64 for an empty set.
inline int FindLowestBit(uint64_t set) { return set ? __builtin_ctzll(set) : 64; }

// Index of the highest set bit; 16 for an empty set.
inline int FindHighestBit(uint64_t set) { return set ? 63 - __builtin_clzll(set) : 16; }

inline int CountBits(uint64_t set) { return __builtin_popcountll(set); }
