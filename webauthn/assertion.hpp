#pragma once
// One assertion from a security key: the server's request and the origin in, the credential to
// post (or why there is none) out. The blocking platform call runs on a worker pool of the
// attempt's own; dropping the awaiting task abandons it (a call already begun runs to its end and
// its result is discarded, and the authenticator is told to stop).
#include <boost/asio/awaitable.hpp>
#include <expected>
#include <memory>
#include <stop_token>
#include <string>

#include "data/session/login.hpp"
#include "webauthn/authenticator.hpp"
#include "webauthn/credential.hpp"

namespace webauthn {

using AssertionResult = std::expected<PublicKeyCredential, WebAuthnError>;

boost::asio::awaitable<AssertionResult> request_assertion(
    session::CredentialRequest request, std::string origin,
    std::shared_ptr<Authenticator> authenticator, std::size_t workers);

// The body a worker runs: the client data, the platform call, the credential.
AssertionResult get_assertion(const session::CredentialRequest& request, std::string_view origin,
                              Authenticator& authenticator, std::stop_token stop = {});

}  // namespace webauthn
