/*
 * Pins down the stored form of a session Token, which is compact JSON in little-endian UTF-16.
 * Encoding is checked by turning the blob back into text, decoding by feeding in hand-written
 * texts, and some cases go both ways. The expiry is held in memory as a count of 100-nanosecond
 * units in which kUnixEpochCount marks 1970, and is stored as seconds and nanoseconds since then.
 * The reader accepts more shapes than the writer produces, such as arrays and keys in another
 * order.
 */
#include "data/session/stored_token.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "tests/data/session/utf16le.hpp"

using session::decode_stored_token;
using session::encode_stored_token;
using session::kUnixEpochCount;
using session::Token;

namespace {

using namespace std::literals;
using session::test::utf16le;

// Joins two bytes into one unit, low byte first, so 0x3D 0xD8 becomes 0xD83D. An odd last byte is
// dropped without notice, which is why the length of the blob is checked separately.
std::u16string blob_text(const platform::SecretBlob& blob) {
  std::u16string out;
  const auto b = blob.bytes();
  for (std::size_t i = 0; i + 1 < b.size(); i += 2)
    out.push_back(static_cast<char16_t>(static_cast<unsigned>(b[i]) |
                                        (static_cast<unsigned>(b[i + 1]) << 8)));
  return out;
}

// The default expiry is 1,700,000,000 seconds after 1970 plus 1,234,567 units of 100 ns, which is
// written as 123,456,700 nanoseconds. The token text holds a quote and a backslash so that the
// encoder has something to escape.
Token sample(std::int64_t expires_at = kUnixEpochCount + 1'700'000'000LL * 10'000'000 + 1234567) {
  return Token{
      data::Secret(std::string_view("ABCDEFGH12345678")), data::Secret(std::string_view("acct-1")),
      data::Secret(std::string_view("tok\"en\\")), data::Secret(std::string_view("")), expires_at};
}

TEST(StoredToken, WritesTheCompactFormAsUtf16) {
  auto blob = encode_stored_token(sample());
  ASSERT_TRUE(blob.has_value());
  // The comparison covers the whole text, so key order and the absence of spaces are part of the
  // stored form.
  EXPECT_EQ(blob_text(*blob),
            u"{\"id\":\"ABCDEFGH12345678\",\"account_id\":\"acct-1\",\"token\":\"tok\\\"en\\\\\","
            u"\"mfa_token\":\"\",\"expires_at\":{\"secs_since_epoch\":1700000000,"
            u"\"nanos_since_epoch\":123456700}}");
  EXPECT_EQ(blob->bytes().size() % 2, 0u);
}

TEST(StoredToken, EscapesControlsAndKeepsOtherTextAsItIs) {
  Token t = sample();
  // The length of 14 is counted in bytes: eight control characters, two bytes for é and four for
  // the emoji. It has to change along with the text.
  t.account_id =
      data::Secret(std::string("\b\f\n\r\t\x01\x1f\x7f"
                               "é😀",
                               14));
  auto blob = encode_stored_token(t);
  ASSERT_TRUE(blob.has_value());
  const std::u16string text = blob_text(*blob);
  EXPECT_NE(text.find(u"\"account_id\":\"\\b\\f\\n\\r\\t\\u0001\\u001f\x7f"
                      u"é\xD83D\xDE00\""),
            std::u16string::npos);
  auto back = decode_stored_token(blob->bytes());
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(*back, t);
}

TEST(StoredToken, AnExpiryBefore1970CannotBeWritten) {
  // One unit before 1970 is refused while 1970 itself is accepted, so the limit is inclusive.
  auto blob = encode_stored_token(sample(kUnixEpochCount - 1));
  ASSERT_FALSE(blob.has_value());
  EXPECT_EQ(blob.error(), "SystemTime must be later than UNIX_EPOCH");
  EXPECT_TRUE(encode_stored_token(sample(kUnixEpochCount)).has_value());
}

// Units of 100 ns in one second.
constexpr std::int64_t kSecond = 10'000'000;

struct ReadCase {
  std::u16string_view text;
  bool read;
  std::int64_t expires_at = 0;  // checked when read
};

// The expiry in units is worked out from both numbers. In [5,250] the 250 ns give 2 units and the
// remaining 50 ns are dropped; in [5,1500000000] the nanoseconds carry one second and leave
// 5,000,000 units. One second more than 910692730085 would overflow the signed 64-bit count, and
// 4294967296 is 2^32, too large for 32-bit nanoseconds. The sv suffix keeps the NUL in its row,
// where a view made from a plain pointer would end before it.
const ReadCase kReads[] = {
    // Object form, any order, unknown keys skipped whatever they hold.
    {u"{\"id\":\"I\",\"account_id\":\"A\",\"token\":\"T\",\"mfa_token\":\"M\","
     u"\"expires_at\":{\"secs_since_epoch\":5,\"nanos_since_epoch\":0}}",
     true, kUnixEpochCount + 5 * kSecond},
    {u" \t\r\n{\"expires_at\":{\"nanos_since_epoch\":0,\"secs_since_epoch\":5},\"mfa_token\":\"M\","
     u"\"extra\":[1,{\"a\":[true,null,-1.5e3,\"x\"]}],\"token\":\"T\",\"account_id\":\"A\","
     u"\"id\":\"I\"} \n",
     true, kUnixEpochCount + 5 * kSecond},
    // Array forms.
    {u"[\"I\",\"A\",\"T\",\"M\",{\"secs_since_epoch\":5,\"nanos_since_epoch\":0}]", true,
     kUnixEpochCount + 5 * kSecond},
    {u"[\"I\",\"A\",\"T\",\"M\",[5,250]]", true, kUnixEpochCount + 5 * kSecond + 2},
    // Nanoseconds of a second or more carry into the seconds.
    {u"[\"I\",\"A\",\"T\",\"M\",[5,1500000000]]", true, kUnixEpochCount + 6 * kSecond + 5'000'000},
    // The largest seconds whose count still fits.
    {u"[\"I\",\"A\",\"T\",\"M\",[910692730085,0]]", true,
     kUnixEpochCount + 910692730085LL * kSecond},
    // Refused shapes.
    {u"[\"I\",\"A\",\"T\",\"M\",[5,0],6]", false},
    {u"[\"I\",\"A\",\"T\",[5,0]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[5]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[5,0,0]]", false},
    {u"{\"id\":\"I\",\"account_id\":\"A\",\"token\":\"T\",\"token\":\"U\",\"mfa_token\":\"M\","
     u"\"expires_at\":[5,0]}",
     false},
    {u"{\"id\":\"I\",\"account_id\":\"A\",\"token\":\"T\",\"expires_at\":[5,0]}", false},
    {u"{\"id\":1,\"account_id\":\"A\",\"token\":\"T\",\"mfa_token\":\"M\",\"expires_at\":[5,0]}",
     false},
    {u"{\"id\":\"I\",\"account_id\":\"A\",\"token\":\"T\",\"mfa_token\":\"M\",\"expires_at\":"
     u"{\"secs_since_epoch\":5,\"secs_since_epoch\":5,\"nanos_since_epoch\":0}}",
     false},
    {u"{\"id\":\"I\",\"account_id\":\"A\",\"token\":\"T\",\"mfa_token\":\"M\",\"expires_at\":"
     u"{\"secs_since_epoch\":5}}",
     false},
    // Numbers: only unsigned integer literals in range, no overflow of the count.
    {u"[\"I\",\"A\",\"T\",\"M\",[18446744073709551615,0]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[18446744073709551616,0]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[910692730086,0]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[5,4294967296]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[-5,0]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[5.0,0]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[5e0,0]]", false},
    {u"[\"I\",\"A\",\"T\",\"M\",[05,0]]", false},
    // Only white space around the value; a terminating NUL is not white space.
    {u"[\"I\",\"A\",\"T\",\"M\",[5,0]]\0"sv, false},
    {u"[\"I\",\"A\",\"T\",\"M\",[5,0]] x", false},
    {u"\xFEFF[\"I\",\"A\",\"T\",\"M\",[5,0]]", false},
    // Strings: raw controls and bad escapes are errors.
    {u"[\"I\x01\",\"A\",\"T\",\"M\",[5,0]]", false},
    {u"[\"I\\x\",\"A\",\"T\",\"M\",[5,0]]", false},
    {u"[\"I\\ud800\",\"A\",\"T\",\"M\",[5,0]]", false},
    {u"[\"I\\udc00x\",\"A\",\"T\",\"M\",[5,0]]", false},
    {u"[\"I", false},
    {u"", false},
    {u"null", false},
    {u"\"I\"", false},
};

TEST(StoredToken, ReadsTheAcceptedShapesAndRefusesTheRest) {
  for (const auto& c : kReads) {
    // Each unit is cut down to one char, which is good enough for a label but loses anything
    // outside ASCII.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const auto bytes = utf16le(c.text);
    auto token = decode_stored_token(bytes);
    // The assertion ends the test at the first row with the wrong result, as the checks below need
    // a matching one.
    ASSERT_EQ(token.has_value(), c.read)
        << std::string(c.text.begin(), c.text.end()) << (token ? "" : " -> " + token.error());
    if (!token) continue;
    EXPECT_EQ(token->expires_at, c.expires_at);
    // The accepted rows all carry "I" and "M", so these checks hold for each of them; a new
    // accepted row has to keep those values.
    EXPECT_EQ(token->id.expose(), "I");
    EXPECT_EQ(token->mfa_token.expose(), "M");
  }
}

TEST(StoredToken, BlobsThatAreNotUtf16AreRefused) {
  // UTF-16 units take two bytes each, so three bytes cannot be a whole text.
  const std::byte three[] = {std::byte{'['}, std::byte{0}, std::byte{']'}};
  EXPECT_FALSE(decode_stored_token(three).has_value());
  // A lone high surrogate, inside a string and outside.
  std::vector<std::byte> lone = utf16le(u"[\"I");
  // The low byte comes first, so these two bytes are the unit 0xD800. The quote that follows is no
  // low surrogate, which leaves it unpaired.
  lone.push_back(std::byte{0x00});
  lone.push_back(std::byte{0xD8});
  const auto rest = utf16le(u"\",\"A\",\"T\",\"M\",[5,0]]");
  lone.insert(lone.end(), rest.begin(), rest.end());
  EXPECT_FALSE(decode_stored_token(lone).has_value());
  EXPECT_FALSE(decode_stored_token({}).has_value());
}

TEST(StoredToken, EscapesDecodeAsJsonDefinesThem) {
  auto token = decode_stored_token(
      utf16le(u"{\"\\u0069d\":\"\\u0041\\/\\ud83d\\ude00\",\"account_id\":\"\\\"\",\"token\":\"T\","
              u"\"mfa_token\":\"\\t\",\"expires_at\":[5,0]}"));
  ASSERT_TRUE(token.has_value()) << token.error();
  EXPECT_EQ(token->id.expose(), "A/\xF0\x9F\x98\x80");
  EXPECT_EQ(token->account_id.expose(), "\"");
  EXPECT_EQ(token->mfa_token.expose(), "\t");
}

TEST(StoredToken, DeepNestingInAnUnknownKeyIsAnErrorNotACrash) {
  // The nesting sits under an unknown key that would otherwise be skipped, and the fields after it
  // are complete, so the depth alone can cause the refusal. A reader that recursed without a limit
  // could run out of stack here.
  std::u16string text = u"{\"x\":";
  text.append(100000, u'[');
  text.append(100000, u']');
  text +=
      u",\"id\":\"I\",\"account_id\":\"A\",\"token\":\"T\",\"mfa_token\":\"M\",\"expires_at\":[5,0]"
      u"}";
  EXPECT_FALSE(decode_stored_token(utf16le(text)).has_value());
}

}  // namespace
