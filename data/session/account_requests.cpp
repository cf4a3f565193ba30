// The second-factor requests and account creation.
#include "data/session/account_requests.hpp"

#include <boost/url/parse.hpp>

#include "data/request.hpp"
#include "data/session/cookies.hpp"
#include "data/session/session_reply.hpp"

// g++ 12 sees Asio's sized frame delete as not matching its frame allocation when it inlines a
// coroutine's destruction; the pair does match (both are Asio's recycling allocator).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace session::token {
namespace {

// 403 means the code was refused; everything else is the request error of the same kind.
MfaError mfa_error(data::RequestError error) {
  const auto* bad = error.get<data::RequestError::BadStatus>();
  if (bad != nullptr && bad->status == data::ErrorStatus::Forbidden)
    return MfaError{MfaError::InvalidCode{}};
  return MfaError{MfaError::RequestFailed{std::move(error)}};
}

// The page the server lands on when it accepts a recovery code.
constexpr std::string_view kRecoveredPath = "/account/security";

}  // namespace

boost::asio::awaitable<std::expected<Token, MfaError>> login_totp(
    data::environment::Addresses addresses, data::Secret code, Token pending) {
  auto url = data::request::web_url(addresses, "/account/login/mfa");
  if (!url) co_return std::unexpected(mfa_error(std::move(url.error())));
  data::RequestBody::Form form;
  form.fields.push_back({"method", data::Secret(std::string_view("totp"))});
  form.fields.push_back({"passcode", std::move(code)});
  data::Request request =
      data::Request::post(std::move(*url)).form(std::move(form)).with_session(addresses, pending);

  auto reply = co_await data::request::send(std::move(request));
  if (!reply) co_return std::unexpected(mfa_error(std::move(reply.error())));
  // The upgraded session keeps the id this client made at sign-in.
  auto token = detail::session_from_reply(pending.id, *reply);
  if (!token) {
    if (token.error() == detail::ReplySession::Unsafe)
      co_return std::unexpected(MfaError{MfaError::RequestFailed{detail::unsafe_session_error()}});
    co_return std::unexpected(
        MfaError{MfaError::RequestFailed{data::RequestError{data::RequestError::InvalidBody{}}}});
  }
  co_return std::move(*token);
}

boost::asio::awaitable<std::expected<Token, MfaError>> recover_mfa(
    data::environment::Addresses addresses, data::Secret recovery_code, Token pending) {
  auto url = data::request::web_url(addresses, "/account/recover-mfa");
  if (!url) co_return std::unexpected(mfa_error(std::move(url.error())));
  data::RequestBody::Form form;
  form.fields.push_back({"recovery-code", std::move(recovery_code)});
  data::Request request =
      data::Request::post(std::move(*url)).form(std::move(form)).with_session(addresses, pending);

  auto reply = co_await data::request::send(std::move(request));
  if (!reply) co_return std::unexpected(mfa_error(std::move(reply.error())));
  // Only the path of the page the redirects ended on counts, not its query or fragment.
  auto final_url = boost::urls::parse_uri(reply->url);
  if (!final_url || final_url->encoded_path() != kRecoveredPath)
    co_return std::unexpected(MfaError{MfaError::InvalidCode{}});
  co_return std::move(pending);
}

boost::asio::awaitable<std::expected<Token, CreateAccountError>> create_account(
    data::environment::Addresses addresses, std::string email, std::string user_name,
    data::Secret password, bool marketing) {
  LoginCookies cookies = login_cookies(user_name, password);
  data::RequestBody::Form form;
  form.fields.push_back({"email", data::Secret(std::move(email))});
  form.fields.push_back({"username", data::Secret(std::move(user_name))});
  form.fields.push_back({"password", std::move(password)});
  form.fields.push_back({"platform", data::Secret(std::string_view("desktop"))});
  form.fields.push_back({"without-trial", data::Secret(std::string_view("false"))});
  if (marketing) form.fields.push_back({"marketing", data::Secret(std::string_view("optin"))});

  auto url = data::request::web_url(addresses, "/account/create");
  if (!url)
    co_return std::unexpected(CreateAccountError::from_request_error(std::move(url.error())));
  data::Request request = data::Request::post(std::move(*url))
                              .with_custom_header()
                              .header("Cookie", cookies.header())
                              .form(std::move(form));

  auto reply = co_await data::request::send(std::move(request));
  if (!reply)
    co_return std::unexpected(CreateAccountError::from_request_error(std::move(reply.error())));
  auto token = detail::session_from_reply(std::move(cookies.id), *reply);
  if (!token) {
    if (token.error() == detail::ReplySession::Unsafe)
      co_return std::unexpected(
          CreateAccountError{CreateAccountError::Request{detail::unsafe_session_error()}});
    co_return std::unexpected(CreateAccountError{CreateAccountError::InvalidReply{}});
  }
  co_return std::move(*token);
}

}  // namespace session::token
