// The bytes the security key signs and the server reads: base64url, the client data, the posted
// assertion, libfido2's wrapped authenticator data, and which relying parties a key may sign for.
#include <gtest/gtest.h>

#include <string>

#include "webauthn/assertion_json.hpp"
#include "webauthn/base64url.hpp"
#include "webauthn/cbor_bytes.hpp"
#include "webauthn/client_data.hpp"
#include "webauthn/relying_party.hpp"

namespace webauthn {
namespace {

// Checks the conversion functions against tables of fixed inputs and exact expected results, with
// no key, thread or server involved. Each table test walks its rows under a trace, so a failure
// names the row, and because the checks are non-fatal the rows after it still run. The tests share
// no state and may run in any order.
Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(Base64Url, UrlSafeAlphabetWithoutPadding) {
  struct Row {
    Bytes in;
    const char* out;
  };
  // Lengths 0 to 6 meet every remainder of a division by 3: one byte left over gives two
  // characters, two give three, and no "=" follows. The bytes fb ff bf split into the six-bit
  // values 62, 63, 62, 63, the two places where this alphabet differs from plain base64, hence
  // "-_-_".
  const Row rows[] = {{{}, ""},
                      {bytes("f"), "Zg"},
                      {bytes("fo"), "Zm8"},
                      {bytes("foo"), "Zm9v"},
                      {bytes("foob"), "Zm9vYg"},
                      {bytes("fooba"), "Zm9vYmE"},
                      {bytes("foobar"), "Zm9vYmFy"},
                      {{0xfb, 0xff, 0xbf}, "-_-_"},
                      {{0x00}, "AA"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.out);
    EXPECT_EQ(encode_base64url(row.in), row.out);
  }
}

TEST(ClientData, IsWrittenByteForByte) {
  struct Row {
    const char* name;
    Bytes challenge;
    std::string origin;
    std::string expected;
  };
  const Row rows[] = {
      {"plain",
       {1, 2, 3, 0xff},
       "https://vantorra.example",
       R"({"type":"webauthn.get","challenge":"AQID_w","origin":"https://vantorra.example","crossOrigin":false})"},
      {"empty challenge",
       {},
       "http://127.0.0.1:47800",
       R"({"type":"webauthn.get","challenge":"","origin":"http://127.0.0.1:47800","crossOrigin":false})"},
      {"escapes",
       {},
       std::string("a\"b\\c\b\f\n\r\t\x01\x1f\x7f", 13) + "\xc3\xa9",
       R"({"type":"webauthn.get","challenge":"","origin":"a\"b\\c\b\f\n\r\t\u0001\u001f)"
       "\x7f\xc3\xa9"
       R"(","crossOrigin":false})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(collected_client_data(row.challenge, row.origin), row.expected);
  }
}

TEST(AssertionJson, KeysInByteOrderAndFixedTypeAndUserHandle) {
  PublicKeyCredential credential;
  credential.id = {1};
  credential.raw_id = {1};
  // This value and the user handle below must not reach the output, which has a fixed type and an
  // empty handle.
  credential.type = "something else";
  credential.response.client_data_json = bytes("{}");
  credential.response.signature = {0xfb, 0xff};
  credential.response.user_handle = "user";
  EXPECT_EQ(serialize(credential),
            R"({"id":"AQ","rawId":"AQ","response":{"authenticatorData":"","clientDataJSON":"e30",)"
            R"("signature":"-_8","userHandle":""},"type":"public-key"})");
}

TEST(CborBytes, UnwrapsOneDefiniteByteString) {
  const Bytes long_content(300, 7);
  Bytes long_wrapped(303, 7);  // a two-byte length: 0x012c = 300
  long_wrapped[0] = 0x59;
  long_wrapped[1] = 0x01;
  long_wrapped[2] = 0x2c;
  struct Row {
    const char* name;
    Bytes wrapped;
    std::optional<Bytes> content;
  };
  // The first byte holds the kind in its top three bits and the length in the rest: 0x43 is a byte
  // string of 3, while 0x58 and 0x59 put the length in the next one or two bytes. An empty string
  // gives an empty value, not nullopt. Nullopt is for input whose length does not match exactly,
  // as with 0x41 followed by two bytes, or which is of another kind.
  const Row rows[] = {
      {"short", {0x43, 1, 2, 3}, Bytes{1, 2, 3}},
      {"empty", {0x40}, Bytes{}},
      {"one-byte length", {0x58, 0x02, 5, 6}, Bytes{5, 6}},
      {"two-byte length", long_wrapped, long_content},
      {"too short", {0x43, 1, 2}, std::nullopt},
      {"trailing bytes", {0x41, 1, 2}, std::nullopt},
      {"text string", {0x63, 'a', 'b', 'c'}, std::nullopt},
      {"indefinite", {0x5f, 0x41, 1, 0xff}, std::nullopt},
      {"length cut off", {0x59, 0x01}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(unwrap_cbor_bytes(row.wrapped), row.content);
  }
}

TEST(RelyingParty, OnlyTheOriginsHostOrAParentDomain) {
  struct Row {
    const char* rp_id;
    const char* origin;
    bool allowed;
  };
  // A parent must begin at a dot: "torra.example" ends the host's text but is no parent of it. A
  // bare top-level label is refused although it is a parent, and an address matches only whole, so
  // "0.0.1" fails. Case and port play no part.
  const Row rows[] = {
      {"vantorra.example", "https://vantorra.example", true},
      {"vantorra.example", "https://app.vantorra.example", true},
      {"VANTORRA.example", "https://app.vantorra.example:8443", true},
      {"app.vantorra.example", "https://vantorra.example", false},
      {"other.example", "https://vantorra.example", false},
      {"torra.example", "https://vantorra.example", false},
      {"example", "https://vantorra.example", false},
      {"", "https://vantorra.example", false},
      {"127.0.0.1", "http://127.0.0.1:47800", true},
      {"0.0.1", "http://127.0.0.1:47800", false},
      {"vantorra.example", "not a url", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.rp_id) + " for " + row.origin);
    EXPECT_EQ(relying_party_allowed(row.rp_id, row.origin), row.allowed);
  }
}

}  // namespace
}  // namespace webauthn
