// The password sign-in request.
#include "data/session/login.hpp"

#include "data/request.hpp"
#include "data/session/cookies.hpp"
#include "data/session/session_reply.hpp"

namespace session::token {

// The stages run in order: build the request, send it, take the session from the cookies, then
// read the body, and the first failure ends the coroutine. The parameters come by value because
// the coroutine suspends at the send and must own what it still uses afterwards.
boost::asio::awaitable<std::expected<LoginOutcome, LoginError>> login(
    data::environment::Addresses addresses, std::string user_name, data::Secret password) {
  const auto failed = [](data::RequestError e) {
    return std::unexpected(LoginError{LoginError::RequestFailed{std::move(e)}});
  };
  // A new client session id, and the two cookies that introduce it.
  LoginCookies cookies = login_cookies(user_name, password);

  auto url = data::request::web_url(addresses, "/account/login/basic");
  if (!url) co_return failed(std::move(url.error()));

  data::RequestBody::Form form;
  form.fields.push_back({"username", data::Secret(user_name)});
  form.fields.push_back({"password", std::move(password)});
  data::Request request = data::Request::post(std::move(*url))
                              .with_custom_header()
                              .header("Cookie", cookies.header())
                              .form(std::move(form));

  auto reply = co_await data::request::send(std::move(request));
  if (!reply) {
    // Only a Forbidden status means refused credentials; every other failure keeps its own request
    // error, so kind() gives 0 to 9 for it.
    const auto* bad = reply.error().get<data::RequestError::BadStatus>();
    if (bad != nullptr && bad->status == data::ErrorStatus::Forbidden)
      co_return std::unexpected(LoginError{LoginError::InvalidCredentials{}});
    co_return failed(std::move(reply.error()));
  }

  // Without the session cookies the credentials were not accepted, whatever the body says.
  auto token = detail::session_from_reply(std::move(cookies.id), *reply);
  if (!token) {
    if (token.error() == detail::ReplySession::Unsafe)
      co_return failed(detail::unsafe_session_error());
    co_return std::unexpected(LoginError{LoginError::InvalidCredentials{}});
  }

  // Checked after the session, so a truncated reply that also lacks the session cookies still ends
  // as InvalidCredentials.
  if (!reply->body_error.empty()) co_return failed(data::request::body_cut_off(*reply));
  auto body = read_login_body(reply->body);
  if (!body) co_return failed(data::request::decoding_failed(body.error()));
  co_return decide_login(std::move(*body), std::move(*token));
}

}  // namespace session::token
