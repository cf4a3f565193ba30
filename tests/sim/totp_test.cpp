/*
 * Checks the one-time codes and the base32 and base64 helpers against fixed values. The code tests
 * first decode a base32 secret, then compute or match codes at given times, so no clock is
 * involved.
 */
#include "sim/totp.hpp"

#include <gtest/gtest.h>

#include "sim/security_key.hpp"

namespace {

// RFC 6238 appendix B (SHA-1 secret "12345678901234567890"), last six digits.
struct CodeCase {
  std::int64_t time;
  const char* code;
};
constexpr CodeCase kCodes[] = {
    {59, "287082"}, {1111111109, "081804"}, {1234567890, "005924"}, {2000000000, "279037"}};

TEST(Totp, MatchesTheReferenceVectors) {
  const auto secret = sim::decode_base32("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
  ASSERT_TRUE(secret);
  for (auto [time, code] : kCodes) EXPECT_EQ(sim::totp_code(*secret, time), code) << time;
}

TEST(Totp, AcceptsNeighbouringStepsOnly) {
  const auto secret = *sim::decode_base32("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
  // With 30-second steps, 1111111109 is the last second of step 37037036. Adding 30 lands in the
  // next step and is accepted; adding 90 lands three steps on and is not.
  EXPECT_TRUE(sim::totp_matches(secret, "081804", 1111111109 + 30));
  EXPECT_FALSE(sim::totp_matches(secret, "081804", 1111111109 + 90));
  EXPECT_FALSE(sim::totp_matches(secret, "08180", 1111111109));
  EXPECT_FALSE(sim::decode_base32("not base32!"));
}

TEST(Base64, UrlFormRoundTripsAndRejectsOtherAlphabets) {
  const sim::Bytes data{0xfb, 0xff, 0x00, 0x10, 0x7e};
  EXPECT_EQ(sim::encode_base64(data), "+/8AEH4=");
  EXPECT_EQ(sim::encode_base64url(data), "-_8AEH4");
  EXPECT_EQ(*sim::decode_base64url("-_8AEH4"), data);
  EXPECT_FALSE(sim::decode_base64url("+/8AEH4="));
  // Seven characters carry 42 bits for 40 bits of data, so the last two must be zero: "4" is
  // 111000, "5" is 111001.
  EXPECT_FALSE(sim::decode_base64url("-_8AEH5"));  // non-zero trailing bits
}

}  // namespace
