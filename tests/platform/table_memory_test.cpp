// Memory of the hash tables: small tables keep the alignment asked for, large ones start on a
// huge-page boundary, every byte asked for can be written, and a size that cannot be
// rounded up to whole huge pages is refused instead of wrapping round.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/threads.h"

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

TEST(TableMemory, AlignedAndWritableOverTheWholeSize) {
  struct Case {
    size_t alignment;
    size_t bytes;
    size_t boundary;  // where the memory must start
  };
  const Case cases[] = {
      {16, 49152, 16},                       // the smallest table
      {32, kHugePage / 2 - 32, 32},          // just under half a huge page
      {32, kHugePage / 2, kHugePage},        // a 1 MB pawn cache
      {16, 65536 * 48, kHugePage},           // the start table, 3 MB
      {16, 5 * kHugePage + 48, kHugePage},   // not a whole number of huge pages
  };
  for (const Case& c : cases) {
    unsigned char* memory = static_cast<unsigned char*>(AllocateTableMemory(c.alignment, c.bytes));
    ASSERT_NE(memory, nullptr) << c.bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(memory) % c.boundary, 0u) << c.bytes;
    std::memset(memory, 0xA5, c.bytes);
    EXPECT_EQ(memory[0], 0xA5);
    EXPECT_EQ(memory[c.bytes - 1], 0xA5);
    std::free(memory);
  }
}

TEST(TableMemory, SizesBeyondTheAddressSpaceAreRefused) {
  for (size_t bytes : {SIZE_MAX, SIZE_MAX - kHugePage / 2, SIZE_MAX - kHugePage + 1})
    EXPECT_EQ(AllocateTableMemory(16, bytes), nullptr) << bytes;
}

}  // namespace
