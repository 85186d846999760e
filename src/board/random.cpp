/*
 * Produces the random hash keys for pieces, castling, en passant and the side to move from a fixed
 * seed table. FillHashKeys asks DrawKey for 64-bit keys, and DrawKey joins two 32-bit values from
 * DrawRandom, which advances the shared random_state. The stream is fixed, so a key's value
 * depends on its place in the order of draws. An extra draw beforehand, or a reordered loop,
 * changes the keys that follow.
 */
#include "board/board.h"

// Starts with the unseeded flag set, so the first draw copies the seed table in before using the
// zeroed words.
RandomState random_state = {{}, {54}, {23}, {1}};

// At least one word must be odd: sums of even words stay even, which would fix the lowest bit of
// every draw at 0.
const uint32_t random_seed_table[55] = {
    0x5414D5F4, 0xB3935330, 0xD0773E27, 0xAC62A182, 0x5DB20C92, 0xC1E618AC, 0xD003926A, 0x171FA3B3,
    0x9AD12101, 0x762172C1, 0xBC5D9DC3, 0x07B72A70, 0x6E5AC890, 0xF7BE54D1, 0x0D6332FA, 0x56BA8FBE,
    0xEBA585EC, 0x571421C5, 0x96B3C079, 0x12EB9B92, 0xC07C0978, 0x0700C5BD, 0x31A43513, 0x74EBA4AA,
    0x4EC55DB5, 0x2C91C2E9, 0x208771F6, 0x304EE204, 0x1E004673, 0xF3AC22F9, 0xA8561FEB, 0xDED13435,
    0xD03E7513, 0xDAE66BC2, 0x01C20BE1, 0x46638997, 0xFB26CE62, 0x01F87FC3, 0xC0016099, 0x44429270,
    0xB04F4481, 0xF31B8AD7, 0x86DD7A46, 0x03E72091, 0x96A22589, 0x74DCB7D4, 0x12D0FC03, 0x474A16E8,
    0x2FF5717C, 0x54BDED92, 0x783A9487, 0xE767978C, 0x3052D5CD, 0x16ECA191, 0x8EAF6D15,
};

uint64_t piece_square_keys[2][7][64];
uint64_t castle_keys[2][2];
uint64_t enpassant_keys[65];
uint64_t side_keys[2];

// Lagged-Fibonacci step (lags 55 and 24). Relaxed atomics keep concurrent draws from the
// search threads free of data races; a single thread sees the exact fixed stream.
uint32_t DrawRandom() {
  RandomState& r = random_state;
  if (r.unseeded.load(std::memory_order_relaxed)) {
    for (int k = 0; k < 55; k++) r.x[k].store(random_seed_table[k], std::memory_order_relaxed);
    r.i.store(54, std::memory_order_relaxed);
    r.j.store(23, std::memory_order_relaxed);
    r.unseeded.store(0, std::memory_order_relaxed);
  }
  int i = r.i.load(std::memory_order_relaxed);
  int j = r.j.load(std::memory_order_relaxed);
  // The unsigned sum wraps modulo 2^32, as the generator requires.
  uint32_t value = r.x[i].load(std::memory_order_relaxed) + r.x[j].load(std::memory_order_relaxed);
  r.x[i].store(value, std::memory_order_relaxed);
  // Both indices step down and wrap from 0 to 54, which keeps them 31 places apart around the
  // ring. After 24 draws from the start, j has wrapped to 54 and i is 30.
  r.j.store(j == 0 ? 54 : j - 1, std::memory_order_relaxed);
  r.i.store(i == 0 ? 54 : i - 1, std::memory_order_relaxed);
  return value;
}

// Two separate statements fix the order of the draws, low half first; inside one expression the
// compiler could choose either order.
static uint64_t DrawKey() {
  uint64_t low = DrawRandom();
  uint64_t high = DrawRandom();
  return low | (high << 32);
}

void FillHashKeys() {
  for (int square = 0; square < 64; square++)
    for (int type = pawn; type <= king; type++) {
      piece_square_keys[white][type][square] = DrawKey();
      piece_square_keys[black][type][square] = DrawKey();
    }
  castle_keys[white][0] = DrawKey();
  castle_keys[black][0] = DrawKey();
  castle_keys[white][1] = DrawKey();
  castle_keys[black][1] = DrawKey();
  // Index 0 gets a zero key, which changes nothing when XORed in; the drawn keys occupy 1 to 64.
  enpassant_keys[0] = 0;
  for (int square = 1; square <= 64; square++) enpassant_keys[square] = DrawKey();
  side_keys[black] = DrawKey();
  side_keys[white] = DrawKey();
}
