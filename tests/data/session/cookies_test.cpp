/*
 * Tests the cookies of a session in both directions: login_cookies makes a client id and a digest
 * for the sign-in request, from_cookies builds a Token from the reply's Set-Cookie values, and
 * session_cookie_header writes a Token back out as a request header. Expiry ties the last two
 * together: the cookie holds whole seconds since the Unix epoch, while expires_at counts
 * ten-millionths of a second, with kUnixEpochCount standing for second zero.
 */
#include "data/session/cookies.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/support/sha512_hex.hpp"

using session::kUnixEpochCount;
using session::Token;
namespace token = session::token;

namespace {

using test_support::sha512_hex;

TEST(LoginCookies, MakeANewIdAndTheDigestOfUserPasswordAndId) {
  const data::Secret password(std::string_view("hunter22"));
  std::set<std::string> ids;
  // Fifty rounds, so that a repeated id would show up as a set smaller than 50.
  for (int i = 0; i < 50; ++i) {
    const auto made = token::login_cookies("alice", password);
    const std::string id(made.id.expose());
    ASSERT_EQ(id.size(), 16u);
    for (char c : id) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << id;
    EXPECT_EQ(made.cookies[0].expose(), "_vts=" + id);
    const std::string_view rid = made.cookies[1].expose();
    ASSERT_TRUE(rid.starts_with("_vtrid="));
    // substr(7) drops the "_vtrid=" prefix and leaves the hex digest.
    EXPECT_EQ(rid.substr(7), sha512_hex("alicehunter22" + id));
    EXPECT_EQ(made.header().expose(), "_vts=" + id + "; " + std::string(rid));
    // Only the joined text counts: "alic" + "ehunter22" hashes the same.
    EXPECT_EQ(rid.substr(7), sha512_hex("alic"
                                        "ehunter22" +
                                        id));
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 50u);  // a new id, and so a new digest, every time
}

// An id has only 36 different characters, yet the expected share is 52/62, as if drawn from both
// letter cases and the digits and then upper-cased: each letter has two chances in 62, each digit
// one. An even draw from 36 would give 26/36, about 72 %, and fail.
TEST(LoginCookies, LettersAreTwiceAsLikelyAsDigits) {
  std::size_t letters = 0, digits = 0;
  for (int i = 0; i < 2000; ++i) {
    const auto made = token::login_cookies("u", data::Secret());
    for (char c : made.id.expose()) (c >= '0' && c <= '9' ? digits : letters)++;
  }
  // 52 of 62 draws land on a letter: 83.9 %; 32,000 draws keep it well within 2 points.
  const double share = static_cast<double>(letters) / static_cast<double>(letters + digits);
  EXPECT_NEAR(share, 52.0 / 62.0, 0.02);
}

// Fills the fields in the order id, account id, token, mfa token, expiry; the short values make
// each one easy to spot in the expected header.
Token with_expiry(std::int64_t count, std::string_view mfa = "M") {
  return Token{data::Secret(std::string_view("ID")), data::Secret(std::string_view("A")),
               data::Secret(std::string_view("T")), data::Secret(mfa), count};
}

TEST(SessionCookieHeader, NamesTheFiveCookiesWithWholeSeconds) {
  struct Case {
    std::int64_t count;
    std::string_view mfa;
    std::string_view header;
  };
  // 19'000'000 counts are 1.9 seconds, cut down to 1. Counts before the epoch are written as 0,
  // not as negative seconds; INT64_MIN also covers the overflow that a plain subtraction of
  // kUnixEpochCount would cause. An empty mfa token still gets its cookie, with nothing after the
  // '='.
  const Case cases[] = {
      {kUnixEpochCount, "M",
       "_vts=ID; vt_session_account_id=A; vt_session_token=T; vt_session_mfa_token=M; "
       "vt_session_expires=0"},
      {kUnixEpochCount + 19'000'000, "M",
       "_vts=ID; vt_session_account_id=A; vt_session_token=T; vt_session_mfa_token=M; "
       "vt_session_expires=1"},
      {kUnixEpochCount - 1, "M",
       "_vts=ID; vt_session_account_id=A; vt_session_token=T; vt_session_mfa_token=M; "
       "vt_session_expires=0"},
      {INT64_MIN, "",
       "_vts=ID; vt_session_account_id=A; vt_session_token=T; vt_session_mfa_token=; "
       "vt_session_expires=0"},
      {INT64_MAX, "M",
       "_vts=ID; vt_session_account_id=A; vt_session_token=T; vt_session_mfa_token=M; "
       "vt_session_expires=910692730085"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(token::session_cookie_header(with_expiry(c.count, c.mfa)).expose(), c.header);
  }
}

struct ReplyCase {
  const char* what;
  // One entry for each Set-Cookie header, attributes included.
  std::vector<std::string_view> set_cookies;
  bool token;
};

// Only the first name=value of a header counts; what follows a ';' is attributes, so four cookies
// in one value do not make a set. The largest expiry, 910692730085, is the last second whose
// count, kUnixEpochCount plus ten million for each second, fits a signed 64-bit integer; one more
// overflows it. A value that is ignored, as with the 0x80 byte, leaves the set one short, and the
// whole reply fails.
const ReplyCase kReplies[] = {
    {"four cookies with attributes",
     {"vt_session_account_id=acc; Path=/; HttpOnly", "vt_session_token=tok; Secure; Path=/",
      "vt_session_mfa_token=mfa; Path=/; SameSite=Lax", "vt_session_expires=123; Path=/; Secure"},
     true},
    {"empty mfa token",
     {"vt_session_account_id=acc", "vt_session_token=tok",
      "vt_session_mfa_token=", "vt_session_expires=123"},
     true},
    {"plus sign",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=+123"},
     true},
    {"largest expiry that fits",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=910692730085"},
     true},
    {"all four in one value",
     {"vt_session_account_id=acc; vt_session_token=tok; vt_session_mfa_token=mfa; "
      "vt_session_expires=123"},
     false},
    {"token holding '='",
     {"vt_session_account_id=acc", "vt_session_token=t=k", "vt_session_mfa_token=mfa",
      "vt_session_expires=123"},
     false},
    {"three of four",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_expires=123"},
     false},
    {"minus sign",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=-1"},
     false},
    {"empty expiry",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires="},
     false},
    {"plus alone",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=+"},
     false},
    {"double plus",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=++1"},
     false},
    {"one above the largest",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=910692730086"},
     false},
    {"beyond 64 bits",
     {"vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=18446744073709551616"},
     false},
    {"byte 0x80 or above ignores the value",
     {"vt_session_account_id=acc", "vt_session_token=t\x80k", "vt_session_mfa_token=mfa",
      "vt_session_expires=123"},
     false},
    {"names are case-sensitive",
     {"VT_SESSION_ACCOUNT_ID=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=123"},
     false},
    {"white space belongs to the name",
     {" vt_session_account_id=acc", "vt_session_token=tok", "vt_session_mfa_token=mfa",
      "vt_session_expires=123"},
     false},
};

TEST(FromCookies, AcceptsOnlyTheFullSetOfWellFormedCookies) {
  for (const auto& c : kReplies) {
    SCOPED_TRACE(c.what);
    auto t = token::from_cookies(data::Secret(std::string_view("CLIENTID")), c.set_cookies);
    EXPECT_EQ(t.has_value(), c.token) << c.what;
  }
}

TEST(FromCookies, BuildsTheTokenWithTheGivenIdAndTheLaterValue) {
  // vt_session_token comes twice and the later "new" wins, with its attribute cut off.
  const std::vector<std::string_view> values = {"vt_session_account_id=acc", "vt_session_token=old",
                                                "vt_session_mfa_token=", "vt_session_expires=+123",
                                                "vt_session_token=new; Path=/"};
  // The id is not among the reply's cookies; the caller passes in the one it sent.
  auto t = token::from_cookies(data::Secret(std::string_view("CLIENTID")), values);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->id.expose(), "CLIENTID");
  EXPECT_EQ(t->account_id.expose(), "acc");
  EXPECT_EQ(t->token.expose(), "new");
  EXPECT_EQ(t->mfa_token.expose(), "");
  // 123 seconds become 1,230,000,000 counts on top of the epoch; the plus sign in "+123" changes
  // nothing.
  EXPECT_EQ(t->expires_at, kUnixEpochCount + 123 * 10'000'000LL);
}

}  // namespace
