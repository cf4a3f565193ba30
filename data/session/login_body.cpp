// Reading the sign-in reply.
#include <array>

#include "data/json.hpp"
#include "data/session/base64.hpp"
#include "data/session/login.hpp"

namespace session {
namespace {

// A JSON string in standard base64, decoded as it is read.
struct Base64Bytes {
  // The member is assigned only after the whole text has decoded, so bad base64 leaves out as it
  // was and hands the decoder's message to the cursor.
  static bool read(data::json::Cursor& c, std::vector<std::uint8_t>& out) {
    std::string_view text;
    if (!c.read_string_view(text)) return false;
    auto bytes = decode_base64(text);
    if (!bytes) return c.fail(bytes.error());
    out = std::move(*bytes);
    return true;
  }
};

}  // namespace
}  // namespace session

namespace data::json {

template <>
struct Record<session::CredentialDescriptor> {
  static constexpr std::string_view name = "CredentialDescriptor";
  static constexpr std::array fields = {
      field<&session::CredentialDescriptor::id, session::Base64Bytes>("id")};
};

template <>
struct Record<session::CredentialRequest> {
  static constexpr std::string_view name = "CredentialRequest";
  static constexpr std::array fields = {
      field<&session::CredentialRequest::challenge, session::Base64Bytes>("challenge"),
      field<&session::CredentialRequest::timeout>("timeout"),
      field<&session::CredentialRequest::rp_id>("rpId"),
      field<&session::CredentialRequest::allow_credentials>("allowCredentials")};
};

template <>
struct Record<session::BodyU2F> {
  static constexpr std::string_view name = "BodyU2F";
  static constexpr std::array fields = {field<&session::BodyU2F::public_key>("publicKey")};
};

template <>
struct Record<session::Body> {
  static constexpr std::string_view name = "Body";
  // A reply without mfaRequired keeps the member's default of false, which decide_login takes as
  // signed in.
  static constexpr std::array fields = {
      optional_field<&session::Body::mfa_required>("mfaRequired"),
      optional_field<&session::Body::totp_available>("totpAvailable"),
      optional_field<&session::Body::options>("options")};
};

}  // namespace data::json

namespace session {

// Only the message of the JSON error is passed on; login wraps it in a decoding failure.
std::expected<Body, std::string> read_login_body(std::string_view json) {
  auto body = data::json::read<Body>(json);
  if (!body) return std::unexpected(std::move(body.error().message));
  return std::move(*body);
}

// The result depends only on the three members of body. With mfa_required set, options alone gives
// SecurityKey, totp_available alone gives Code, and both together give SecurityKeyOrCode. Each
// successful path moves t into the outcome; on the error path it is dropped.
std::expected<LoginOutcome, LoginError> decide_login(Body body, Token t) {
  using Start = SecondFactorStart;
  // Offers are not looked at in this case: a reply that lists methods but does not require them
  // still ends signed in.
  if (!body.mfa_required) return LoginOutcome{LoginOutcome::LoggedIn{std::move(t)}};
  if (body.options) {
    CredentialRequest request = std::move(body.options->public_key);
    if (body.totp_available) {
      // The copy has to be taken before t is moved into the outcome below, since the two pages
      // each own a pending Token.
      Token code_copy = t;
      return LoginOutcome{LoginOutcome::SecondFactor{
          Start{Start::SecurityKeyOrCode{std::move(code_copy), std::move(t), std::move(request)}}}};
    }
    return LoginOutcome{
        LoginOutcome::SecondFactor{Start{Start::SecurityKey{std::move(t), std::move(request)}}}};
  }
  if (body.totp_available)
    return LoginOutcome{LoginOutcome::SecondFactor{Start{Start::Code{std::move(t)}}}};
  // A second factor is demanded but the reply offers neither method, so no page could continue the
  // sign-in.
  return std::unexpected(LoginError{LoginError::NoMfaMethods{}});
}

}  // namespace session
