/*
 * Maps the errors and key states of the signed-out pages to the sentence shown to the user. Each
 * function tests the alternatives of its variant in turn, and failures of the request itself are
 * handed to request_error_text, so they read alike on each page. Most results are string literals,
 * but one is a view into the error passed in.
 */
#include "src/session/error_texts.hpp"

namespace session {

namespace {
constexpr std::string_view kUnexpected =
    "You seem to have found a problem in the application. We are looking into it.";
}  // namespace

// Kinds of failure not named here fall through to kUnexpected, so a new kind still gets a text.
std::string_view request_error_text(const data::RequestError& error) {
  if (error.is<data::RequestError::NetworkUnreachable>())
    return "Network unreachable. Please, check your connection and try again.";
  if (error.is<data::RequestError::Timeout>())
    return "The request has timed out. Please, check your connection and try again.";
  if (error.is<data::RequestError::Unknown>())
    return "A problem has occurred during the request. Please, check your connection and try "
           "again.";
  return kUnexpected;
}

std::string_view login_error_text(const LoginError& error) {
  if (std::holds_alternative<LoginError::InvalidCredentials>(error.value))
    return "Username or password incorrect";
  if (std::holds_alternative<LoginError::NoMfaMethods>(error.value))
    return "There are no available MFA methods for your account at this moment.";
  // RequestFailed is taken as the one kind left; std::get throws if another alternative is added
  // without its own branch above.
  return request_error_text(std::get<LoginError::RequestFailed>(error.value).error);
}

std::string_view mfa_error_text(const MfaError& error) {
  // Any other MfaError reads as a wrong code.
  if (const auto* failed = std::get_if<MfaError::RequestFailed>(&error.value))
    return request_error_text(failed->error);
  return "The code is incorrect. Please, try again.";
}

std::string_view create_account_error_text(const CreateAccountError& error) {
  // This view points into the error's own text, so the error must outlive its use.
  if (const auto* server = std::get_if<CreateAccountError::Server>(&error.value))
    return server->text;
  if (const auto* request = std::get_if<CreateAccountError::Request>(&error.value))
    return request_error_text(request->error);
  return kUnexpected;
}

std::string_view key_status_text(const KeyStatus& status) {
  if (std::holds_alternative<KeyStatus::Waiting>(status.value))
    return "Insert and touch your security key...";
  if (const auto* request = std::get_if<KeyStatus::RequestFailed>(&status.value))
    return request_error_text(request->error);
  // With Waiting and RequestFailed handled, only Failed remains, so std::get cannot throw here.
  const auto& error = std::get<KeyStatus::Failed>(status.value).error;
  if (std::holds_alternative<SecurityKeyError::Canceled>(error.value))
    return "The signing process was canceled.";
  if (std::holds_alternative<SecurityKeyError::WrongKey>(error.value))
    return "You used the wrong key. Try again with the security key registered to your account.";
  return "Something went wrong. Please, try again.";
}

}  // namespace session
