/*
 * Covers the two steps that follow a login reply. read_login_body parses the text into a Body or
 * an error message, and decide_login combines a Body with the Token into a finished login, a
 * second factor to start, or an error. The decision cases build their Body values directly, so
 * they do not depend on the parser.
 */
#include <gtest/gtest.h>

#include "data/session/login.hpp"

using session::Body;
using session::LoginOutcome;
using session::SecondFactorStart;
using session::Token;

namespace {

// The base64 texts decode to the bytes checked below: "AAEC" to 0, 1, 2, "qg==" to 0xaa and "u7s="
// to 0xbb, 0xbb. The second credential has no type, so that key must stay optional.
constexpr std::string_view kOffer =
    R"({"publicKey":{"challenge":"AAEC","timeout":60000,"rpId":"example.test",)"
    R"("allowCredentials":[{"id":"qg==","type":"public-key"},{"id":"u7s="}]}})";

TEST(LoginBody, ReadsObjectAndArrayFormsWithDefaults) {
  // Missing keys are no error: the two flags default to false and the offer to nullopt.
  auto empty = session::read_login_body("{}");
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(empty->mfa_required);
  EXPECT_FALSE(empty->totp_available);
  EXPECT_FALSE(empty->options.has_value());

  // The unknown key "extra" holds nested values, which the reader must skip as a whole to reach
  // the keys after it.
  auto full =
      session::read_login_body(R"({"extra":[1,{"x":null}],"options":)" + std::string(kOffer) +
                               R"(,"totpAvailable":true,"mfaRequired":true})");
  ASSERT_TRUE(full.has_value()) << full.error();
  ASSERT_TRUE(full->options.has_value());
  const auto& request = full->options->public_key;
  EXPECT_EQ(request.challenge, (std::vector<std::uint8_t>{0, 1, 2}));
  EXPECT_EQ(request.timeout, 60000u);
  EXPECT_EQ(request.rp_id, "example.test");
  ASSERT_EQ(request.allow_credentials.size(), 2u);
  EXPECT_EQ(request.allow_credentials[0].id, (std::vector<std::uint8_t>{0xaa}));
  EXPECT_EQ(request.allow_credentials[1].id, (std::vector<std::uint8_t>{0xbb, 0xbb}));

  // In the array form values are taken by position, mfa_required first, and the elements left out
  // take the same defaults as missing keys.
  auto array = session::read_login_body("[true]");
  ASSERT_TRUE(array.has_value());
  EXPECT_TRUE(array->mfa_required);
  EXPECT_FALSE(array->totp_available);
  EXPECT_FALSE(session::read_login_body(R"({"options":null})")->options.has_value());

  // 4294967296 is 2^32, one more than 32 bits can hold, so the timeout has to be read and kept in
  // a wider type.
  auto huge = session::read_login_body(
      R"({"options":{"publicKey":{"challenge":"","timeout":4294967296,"rpId":"r","allowCredentials":[]}}})");
  ASSERT_TRUE(huge.has_value()) << huge.error();
  EXPECT_EQ(huge->options->public_key.timeout, 4294967296u);
  EXPECT_TRUE(huge->options->public_key.challenge.empty());
}

TEST(LoginBody, RefusesMalformedReplies) {
  // The timeout is inserted without quotes, so a row can try any number literal, while the
  // challenge goes inside a JSON string.
  const auto offer_with = [](std::string_view challenge, std::string_view timeout) {
    return R"({"options":{"publicKey":{"challenge":")" + std::string(challenge) +
           R"(","timeout":)" + std::string(timeout) +
           R"(,"rpId":"r","allowCredentials":[{"id":"qg=="}]}}})";
  };
  // The second part of a row is text that the error must contain, which pins the cause and not
  // just the refusal. "AAE" lacks its padding and "AA-_" uses the URL alphabet, so both fail as
  // base64. A timeout must be a plain unsigned integer: 1.0 and 1e3 are refused although their
  // values are whole, and 18446744073709551616 is 2^64, one past the 64-bit range.
  const std::pair<std::string, std::string_view> kBad[] = {
      {"not json", ""},
      {"", ""},
      {R"({"mfaRequired":true,"mfaRequired":false})", "duplicate field"},
      {R"({"mfaRequired":1})", ""},
      {R"([true,true,null,4])", ""},
      {R"({} x)", ""},
      {offer_with("AAE", "1"), "Invalid base64"},
      {offer_with("AA-_", "1"), "Invalid base64"},
      {offer_with("AAEC", "1.0"), ""},
      {offer_with("AAEC", "1e3"), ""},
      {offer_with("AAEC", "-1"), ""},
      {offer_with("AAEC", "18446744073709551616"), ""},
      {R"({"options":{"publicKey":{"challenge":"","timeout":1,"rpId":"r"}}})",
       "missing field `allowCredentials`"},
      {R"({"options":{"publicKey":{"challenge":"","timeout":1,"rpId":"r","allowCredentials":[{}]}}})",
       "missing field `id`"},
      {R"({"options":{"publicKey":{"challenge":"","timeout":1,"rpId":"r","allowCredentials":[1]}}})",
       "struct CredentialDescriptor"},
      {R"({"options":{"publicKey":[]}})", "struct CredentialRequest"},
      {R"({"options":7})", "struct BodyU2F"},
      {R"({"options":{}})", "missing field `publicKey`"},
  };
  for (const auto& [text, mentions] : kBad) {
    SCOPED_TRACE(text);
    auto body = session::read_login_body(text);
    ASSERT_FALSE(body.has_value()) << text;
    EXPECT_NE(body.error().find(mentions), std::string::npos) << text << " -> " << body.error();
  }
}

// Each call builds an equal Token, so a test can hand one over and compare the result with a fresh
// one.
Token pending() {
  return Token{data::Secret(std::string_view("ID")), data::Secret(std::string_view("A")),
               data::Secret(std::string_view("T")), data::Secret(std::string_view("M")), 42};
}

TEST(DecideLogin, FollowsTheSecondFactorTable) {
  session::BodyU2F offer;
  offer.public_key.rp_id = "rp";
  // The values stand for mfa_required, totp_available and the offer. This Body has both methods on
  // offer but does not require them, and the login must still finish at once.
  const Body no_mfa{false, true, offer};
  const Body both{true, true, offer};
  const Body key_only{true, false, offer};
  const Body code_only{true, true, std::nullopt};
  const Body neither{true, false, std::nullopt};

  auto signed_in = session::decide_login(no_mfa, pending());
  ASSERT_TRUE(signed_in.has_value());
  EXPECT_EQ(std::get<LoginOutcome::LoggedIn>(signed_in->value).token, pending());

  auto first_key = session::decide_login(both, pending());
  ASSERT_TRUE(first_key.has_value());
  // These references point into first_key, which has to outlive them. When both methods are
  // possible the Token is handed out twice, once for the code and once for the key, so either path
  // can go on.
  const auto& start = std::get<LoginOutcome::SecondFactor>(first_key->value).start;
  const auto& choice = std::get<SecondFactorStart::SecurityKeyOrCode>(start.value);
  EXPECT_EQ(choice.code_pending, pending());
  EXPECT_EQ(choice.pending, pending());
  EXPECT_EQ(choice.request.rp_id, "rp");

  auto key = session::decide_login(key_only, pending());
  ASSERT_TRUE(key.has_value());
  EXPECT_TRUE(std::holds_alternative<SecondFactorStart::SecurityKey>(
      std::get<LoginOutcome::SecondFactor>(key->value).start.value));

  auto code = session::decide_login(code_only, pending());
  ASSERT_TRUE(code.has_value());
  EXPECT_TRUE(std::holds_alternative<SecondFactorStart::Code>(
      std::get<LoginOutcome::SecondFactor>(code->value).start.value));

  // A second factor is required but no method is on offer, so there is nothing to start and the
  // result is an error.
  auto none = session::decide_login(neither, pending());
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error().kind(), 11);
}

}  // namespace
