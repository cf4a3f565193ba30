/*
 * Checks that decode_base64 accepts strictly padded standard base64 and turns down looser
 * spellings with one fixed error text.
 */
#include "data/session/base64.hpp"

#include <gtest/gtest.h>

namespace {

// Converts each char modulo 256, so a negative char such as '\xfb' becomes the byte 0xfb.
std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(DecodeBase64, DecodesPaddedStandardBase64) {
  // Covers whole groups and both paddings: "Zg==" carries one byte, "Zm8=" two and "Zm9v" three.
  // "+/+/" uses both symbols: the 6-bit values 62, 63, 62, 63 join to fb ff bf.
  const std::pair<std::string_view, std::string_view> kGood[] = {{"", ""},
                                                                 {"Zg==", "f"},
                                                                 {"Zm8=", "fo"},
                                                                 {"Zm9v", "foo"},
                                                                 {"Zm9vYg==", "foob"},
                                                                 {"Zm9vYmE=", "fooba"},
                                                                 {"Zm9vYmFy", "foobar"},
                                                                 {"+/+/", "\xfb\xff\xbf"}};
  for (auto [text, decoded] : kGood) {
    SCOPED_TRACE(text);
    auto out = session::decode_base64(text);
    ASSERT_TRUE(out.has_value()) << text;
    EXPECT_EQ(*out, bytes(decoded)) << text;
  }
}

TEST(DecodeBase64, RefusesEverythingElse) {
  // "Zh==" would decode to "f" just like "Zg==", since h differs from g only in the four left-over
  // bits; refusing it leaves one accepted spelling for each value.
  constexpr std::string_view kBad[] = {"Zg",        // no padding
                                       "Zm8",       // no padding
                                       "Zg=",       // not a whole group
                                       "-_-_",      // URL-safe alphabet
                                       "Zm9v\n",    // white space
                                       " Zm9",      // white space
                                       "Z===",      // too much padding
                                       "=Zm9",      // misplaced padding
                                       "Zg==Zm9v",  // padding before the end
                                       "Zm=v",      // padding inside a group
                                       "Zh==",      // non-zero left-over bits
                                       "Zm9=",      // non-zero left-over bits
                                       "Zm9v\xff\xff\xff\xff"};
  for (auto text : kBad) {
    SCOPED_TRACE(text);
    auto out = session::decode_base64(text);
    // ASSERT, because error() may only be read when there is no value.
    ASSERT_FALSE(out.has_value()) << text;
    EXPECT_EQ(out.error(), "Invalid base64");
  }
}

}  // namespace
