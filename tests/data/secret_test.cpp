/*
 * Checks that a data::Secret leaves no readable trace of its text: not in its own buffer after
 * wipe(), not in a moved-from Secret, and not in the string it was built from.
 */
#include "data/secret.hpp"

#include <gtest/gtest.h>

TEST(Secret, WipeClearsTheWholeBufferAndMovesLeaveNothingBehind) {
  data::Secret secret(std::string("correct horse battery staple"));
  // Pointer and length are taken before wipe(), because afterwards the size is zero and no longer
  // says how many bytes to inspect.
  const char* buffer = secret.expose().data();
  const std::size_t length = secret.size();
  secret.wipe();
  EXPECT_TRUE(secret.empty());
  for (std::size_t i = 0; i < length; ++i) EXPECT_EQ(buffer[i], '\0') << i;

  data::Secret from(std::string("a fairly long one-time secret text"));
  data::Secret to(std::move(from));
  EXPECT_TRUE(from.empty());
  EXPECT_EQ(to.expose(), "a fairly long one-time secret text");
  to = data::Secret(std::string_view("short"));
  EXPECT_EQ(to.expose(), "short");
}

TEST(Secret, TakingAStringLeavesNoCopyInItsInlineBuffer) {
  // Six digits fit in the string's inline buffer, which a move copies instead of handing over.
  struct Row {
    std::string_view name;
    std::string text;
  };
  Row rows[] = {{"inline", "123456"}, {"on the heap", "a long recovery code 0123456789abcdef"}};
  for (Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Copied first, since the move below empties row.text.
    const std::string expected = row.text;
    const char* left_behind = row.text.data();
    // The whole capacity is checked, not just the characters in use.
    const std::size_t capacity = row.text.capacity();
    data::Secret secret(std::move(row.text));
    EXPECT_EQ(secret.expose(), expected);
    if (left_behind == row.text.data()) {  // the buffer stayed with the string
      for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(left_behind[i], '\0') << i;
    }
    EXPECT_TRUE(row.text.empty());
  }
}
