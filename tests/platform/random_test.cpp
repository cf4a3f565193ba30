/*
 * Fills two 4096-byte buffers, which must succeed and differ, and checks that an empty span
 * succeeds too.
 */
#include "platform/random.hpp"

#include <gtest/gtest.h>

#include <array>

TEST(RandomBytes, FillsLargeBuffersAndDiffersBetweenCalls) {
  std::array<std::byte, 4096> a{}, b{};
  ASSERT_TRUE(platform::random_bytes(a));
  ASSERT_TRUE(platform::random_bytes(b));
  EXPECT_NE(a, b);
  EXPECT_TRUE(platform::random_bytes(std::span<std::byte>{}));
}
