#include "data/secret.hpp"

#include <gtest/gtest.h>

TEST(Secret, WipeClearsTheWholeBufferAndMovesLeaveNothingBehind) {
  data::Secret secret(std::string("correct horse battery staple"));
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
