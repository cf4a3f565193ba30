#pragma once
// The requests that finish a sign-in with a second factor, and account creation.
#include <boost/asio/awaitable.hpp>
#include <expected>
#include <string>

#include "data/environment.hpp"
#include "data/secret.hpp"
#include "data/session/errors.hpp"
#include "data/session/token.hpp"

namespace session::token {

// POST {web}/account/login/mfa with the one-time code, stamped with the pending session. The new
// Token keeps the pending Token's id.
boost::asio::awaitable<std::expected<Token, MfaError>> login_totp(
    data::environment::Addresses addresses, data::Secret code, Token pending);

// POST {web}/account/recover-mfa with a recovery code. The server accepts by ending on the page
// "/account/security"; the pending session then becomes the signed-in one.
boost::asio::awaitable<std::expected<Token, MfaError>> recover_mfa(
    data::environment::Addresses addresses, data::Secret recovery_code, Token pending);

// POST {web}/account/create; signs the new account in at once.
boost::asio::awaitable<std::expected<Token, CreateAccountError>> create_account(
    data::environment::Addresses addresses, std::string email, std::string user_name,
    data::Secret password, bool marketing);

}  // namespace session::token
