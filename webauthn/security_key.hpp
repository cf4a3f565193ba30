#pragma once
// One security-key sign-in attempt: the signing task races the attempt's cancel signal, whichever
// ends first decides the outcome and the other is abandoned. Then the signed assertion is posted
// to finish the sign-in.
//
// A page holds the attempt's CancelSender; replacing or dropping it ends the attempt as Canceled.
// Every attempt has a number of its own, so that the outcome of a superseded attempt can be told
// apart from the current one's.
#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "data/environment.hpp"
#include "data/request_error.hpp"
#include "data/session/login.hpp"
#include "data/session/token.hpp"
#include "webauthn/credential.hpp"

namespace session {

struct SecurityKeyError {
  struct WebAuthn {
    webauthn::WebAuthnError error;
    friend bool operator==(const WebAuthn&, const WebAuthn&) = default;
  };
  struct Canceled {
    friend bool operator==(const Canceled&, const Canceled&) = default;
  };
  struct WrongKey {
    friend bool operator==(const WrongKey&, const WrongKey&) = default;
  };
  std::variant<WebAuthn, Canceled, WrongKey> value;
  friend bool operator==(const SecurityKeyError&, const SecurityKeyError&) = default;
};

// A signed assertion with the copy of the pending session it finishes.
struct SignedAssertion {
  Token pending;
  webauthn::PublicKeyCredential credential;
};

using SecurityKeyOutcome = std::expected<SignedAssertion, SecurityKeyError>;

namespace detail {
struct CancelState;
}

// The sending end of an attempt's cancel signal. Dropping it (or assigning over it) fires the
// signal once, without waiting; a signal to a finished attempt does nothing.
class CancelSender {
 public:
  explicit CancelSender(std::shared_ptr<detail::CancelState> state);
  CancelSender(CancelSender&&) noexcept = default;
  CancelSender& operator=(CancelSender&& other) noexcept;
  CancelSender(const CancelSender&) = delete;
  CancelSender& operator=(const CancelSender&) = delete;
  ~CancelSender();

  std::uint64_t attempt() const;

 private:
  void fire() noexcept;
  std::shared_ptr<detail::CancelState> state_;
};

// The receiving end, owned by the attempt's wait task.
class CancelReceiver {
 public:
  explicit CancelReceiver(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {}
  std::uint64_t attempt() const;
  const std::shared_ptr<detail::CancelState>& state() const { return state_; }

 private:
  std::shared_ptr<detail::CancelState> state_;
};

namespace token {

// What the page's command runs: the signing task and the wait, raced.
struct SecurityKeyAttempt {
  std::uint64_t number = 0;
  boost::asio::awaitable<SecurityKeyOutcome> sign;
  boost::asio::awaitable<SecurityKeyOutcome> wait;
};

// Clones the session and the request, makes a new cancel signal and puts its sender in `slot`
// (which cancels the attempt whose sender was there), and returns the two tasks.
SecurityKeyAttempt start_u2f(const data::environment::Addresses& addresses, const Token& pending,
                             const CredentialRequest& request, std::optional<CancelSender>& slot);

// The origin is the web base; the relying party must be its host or a parent domain of it.
boost::asio::awaitable<SecurityKeyOutcome> sign_u2f(data::environment::Addresses addresses,
                                                    CredentialRequest request, Token pending);

// Always Canceled, once the signal fires or its sender is gone.
boost::asio::awaitable<SecurityKeyOutcome> wait_u2f(CancelReceiver receiver);

// Both tasks of an attempt; the first to end gives the outcome (the signing task on a tie) and
// the other is abandoned.
boost::asio::awaitable<SecurityKeyOutcome> race(SecurityKeyAttempt attempt);

// POST {web}/account/login/mfa?method=u2f with the assertion as JSON, stamped with the pending
// session. The new Token keeps the pending Token's id.
boost::asio::awaitable<std::expected<Token, data::RequestError>> login_u2f(
    data::environment::Addresses addresses, Token pending,
    webauthn::PublicKeyCredential credential);

}  // namespace token
}  // namespace session
