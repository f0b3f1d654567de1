#include "common/locked_buffer.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(LockedBuffer, ReservesWholePages) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 4096}, {1, 4096}, {4096, 4096}, {4097, 8192}};
  for (auto [length, reserved] : cases) {
    auto b = locked_buffer(length);
    ASSERT_TRUE(b) << b.error().message;
    EXPECT_EQ(b->length(), length);
    EXPECT_EQ(b->reserved(), reserved);
    EXPECT_EQ(b->bytes().size(), length);
  }
}

TEST(LockedBuffer, IsZeroOnAllocationAndMovesItsMemory) {
  auto b = locked_buffer(5000);
  ASSERT_TRUE(b);
  EXPECT_TRUE(std::all_of(b->data(), b->data() + b->reserved(), [](std::uint8_t x) { return x == 0; }));
  b->bytes()[0] = 7;
  LockedBuffer moved = std::move(*b);
  EXPECT_FALSE(b->valid());
  ASSERT_TRUE(moved.valid());
  EXPECT_EQ(moved.bytes()[0], 7);
  moved = LockedBuffer();
  EXPECT_FALSE(moved.valid());
}

#ifdef _WIN32
TEST(LockedBuffer, IsLockedInMemory) {
  auto b = locked_buffer(100);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->locked());
}
#endif

TEST(LockedBuffer, WipeZerosEveryByte) {
  unsigned char bytes[64];
  std::fill(std::begin(bytes), std::end(bytes), 0xAB);
  wipe_locked_buffer(bytes, sizeof bytes);
  EXPECT_TRUE(std::all_of(std::begin(bytes), std::end(bytes), [](unsigned char x) { return x == 0; }));
}

}  // namespace
}  // namespace qv
