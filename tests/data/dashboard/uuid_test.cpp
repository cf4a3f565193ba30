/*
 * Checks that UUID text is read in plain, hyphenated and urn form, is printed as lower-case
 * hyphenated text, and that new ids are random version 4 ones.
 */
#include "data/dashboard/uuid.hpp"

#include <gtest/gtest.h>

namespace dashboard {
namespace {

constexpr std::string_view kLower = "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9";

TEST(Uuid, ReadsTheThreeFormsInEitherCase) {
  for (std::string_view text :
       {"0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9", "0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9",
        "0a1b2c3d4e5f40718293a4b5c6d7e8f9", "urn:uuid:0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9"}) {
    auto id = Uuid::parse(text);
    ASSERT_TRUE(id) << text;
    EXPECT_EQ(id->to_string(), kLower) << text;
  }
}

TEST(Uuid, RefusesOtherShapes) {
  // Near misses, among them braces, one digit short, a shifted hyphen, a non-hex letter, a urn
  // without hyphens and a trailing space.
  for (std::string_view text :
       {"", "{0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9}", "0a1b2c3d4e5f40718293a4b5c6d7e8f",
        "0a1b2c3d4-e5f-4071-8293-a4b5c6d7e8f9", "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8fg",
        "urn:uuid:0a1b2c3d4e5f40718293a4b5c6d7e8f9", "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9 ",
        "0a1b2c3d+4e5f+4071+8293+a4b5c6d7e8f9"}) {
    EXPECT_FALSE(Uuid::parse(text)) << text;
  }
}

TEST(Uuid, NewIdsAreVersion4AndDistinct) {
  Uuid a = Uuid::new_v4();
  Uuid b = Uuid::new_v4();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.bytes[6] >> 4, 4);
  // The top two bits must be binary 10, the standard UUID variant.
  EXPECT_EQ(a.bytes[8] >> 6, 2);
}

}  // namespace
}  // namespace dashboard
