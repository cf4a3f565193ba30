// One security-key attempt: start, sign, wait, the race of the two, and the post.
#include "webauthn/security_key.hpp"

#include <atomic>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>

#include "data/environment.hpp"
#include "data/request.hpp"
#include "data/session/session_reply.hpp"
#include "webauthn/assertion.hpp"
#include "webauthn/assertion_json.hpp"
#include "webauthn/latch.hpp"
#include "webauthn/relying_party.hpp"
#include "webauthn/worker_pool.hpp"

// g++ 12 sees Asio's sized frame delete as not matching its frame allocation when it inlines a
// coroutine's destruction; the pair does match (both are Asio's recycling allocator).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace asio = boost::asio;

namespace session {

namespace detail {
struct CancelState {
  std::uint64_t attempt = 0;
  webauthn::Latch<bool> fired;
};
}  // namespace detail

CancelSender::CancelSender(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {}

CancelSender& CancelSender::operator=(CancelSender&& other) noexcept {
  if (this != &other) {
    fire();
    state_ = std::move(other.state_);
  }
  return *this;
}

CancelSender::~CancelSender() { fire(); }

std::uint64_t CancelSender::attempt() const { return state_ ? state_->attempt : 0; }

// Resuming the waiter posts to the executor of the task that waits, which it always has: what
// could throw here is a failed lock or allocation, and ending the program then is right.
void CancelSender::fire() noexcept {    // NOLINT(bugprone-exception-escape)
  if (state_) state_->fired.set(true);  // a second signal, or one after the end, does nothing
  state_.reset();
}

std::uint64_t CancelReceiver::attempt() const { return state_->attempt; }

namespace token {
namespace {

std::atomic<std::uint64_t> last_attempt{0};

SecurityKeyOutcome failed(SecurityKeyError::WebAuthn e) {
  return std::unexpected(SecurityKeyError{std::move(e)});
}

}  // namespace

SecurityKeyAttempt start_u2f(const data::environment::Addresses& addresses, const Token& pending,
                             const CredentialRequest& request, std::optional<CancelSender>& slot) {
  auto state = std::make_shared<detail::CancelState>();
  state->attempt = ++last_attempt;
  CancelReceiver receiver(state);
  slot.reset();  // the previous attempt ends here
  slot.emplace(state);
  return SecurityKeyAttempt{.number = state->attempt,
                            .sign = sign_u2f(addresses, request, pending),
                            .wait = wait_u2f(std::move(receiver))};
}

asio::awaitable<SecurityKeyOutcome> sign_u2f(data::environment::Addresses addresses,
                                             CredentialRequest request, Token pending) {
  std::string origin = std::move(addresses.web_base);
  while (origin.ends_with('/')) origin.pop_back();
  if (!webauthn::relying_party_allowed(request.rp_id, origin))
    co_return failed({webauthn::WebAuthnError{webauthn::WebAuthnError::Dom{"not allowed"}}});
  auto result = co_await webauthn::request_assertion(std::move(request), std::move(origin),
                                                     webauthn::platform_authenticator(),
                                                     webauthn::WorkerPool::processor_count());
  if (!result) {
    if (std::holds_alternative<webauthn::WebAuthnError::InvalidState>(result.error().value))
      co_return std::unexpected(SecurityKeyError{SecurityKeyError::WrongKey{}});
    co_return failed({std::move(result.error())});
  }
  co_return SignedAssertion{std::move(pending), std::move(*result)};
}

asio::awaitable<SecurityKeyOutcome> wait_u2f(CancelReceiver receiver) {
  co_await receiver.state()->fired.wait();  // fired, sender gone, or this wait abandoned
  co_return std::unexpected(SecurityKeyError{SecurityKeyError::Canceled{}});
}

namespace {

// Both branches run on one strand, so the first to end and the cancellation of the other are
// ordered.
struct Race {
  explicit Race(asio::any_io_executor executor) : strand(asio::make_strand(executor)) {}
  asio::strand<asio::any_io_executor> strand;
  asio::cancellation_signal signals[2];
  webauthn::Latch<SecurityKeyOutcome> first;

  void finish(int branch, SecurityKeyOutcome outcome) {
    if (first.set(std::move(outcome))) signals[1 - branch].emit(asio::cancellation_type::all);
  }
  void spawn(int branch, asio::awaitable<SecurityKeyOutcome> task,
             const std::shared_ptr<Race>& self) {
    asio::co_spawn(
        strand, std::move(task),
        asio::bind_cancellation_slot(
            signals[branch].slot(),
            asio::bind_executor(
                strand, [self, branch](std::exception_ptr error, SecurityKeyOutcome outcome) {
                  if (error)
                    outcome = failed({webauthn::WebAuthnError{webauthn::WebAuthnError::Unknown{}}});
                  self->finish(branch, std::move(outcome));
                  // The branch's coroutine still uses its slot after this handler; the signals
                  // must outlive it.
                  asio::post(self->strand, [keep = self] {});
                })));
  }
};

}  // namespace

asio::awaitable<SecurityKeyOutcome> race(SecurityKeyAttempt attempt) {
  asio::any_io_executor executor = co_await asio::this_coro::executor;
  auto race = std::make_shared<Race>(executor);
  // Both start from the strand, so neither can end (and cancel the other) before both exist;
  // the signing task is the first to run.
  asio::post(race->strand,
             [race, sign = std::move(attempt.sign), wait = std::move(attempt.wait)]() mutable {
               race->spawn(0, std::move(sign), race);
               race->spawn(1, std::move(wait), race);
             });
  auto outcome = co_await race->first.wait();
  if (outcome) co_return std::move(*outcome);
  // This task itself was cancelled: abandon both branches.
  asio::post(race->strand, [race] {
    for (auto& s : race->signals) s.emit(asio::cancellation_type::all);
  });
  co_return std::unexpected(SecurityKeyError{SecurityKeyError::Canceled{}});
}

asio::awaitable<std::expected<Token, data::RequestError>> login_u2f(
    data::environment::Addresses addresses, Token pending,
    webauthn::PublicKeyCredential credential) {
  auto url = data::request::web_url(addresses, "/account/login/mfa?method=u2f");
  if (!url) co_return std::unexpected(std::move(url.error()));
  data::Request request = data::Request::post(std::move(*url));
  request.body.value = data::RequestBody::Json{webauthn::serialize(credential)};
  request = std::move(request).with_session(addresses, pending);

  auto reply = co_await data::request::send(std::move(request));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  auto token = detail::session_from_reply(pending.id, *reply);
  if (!token) {
    if (token.error() == detail::ReplySession::Unsafe)
      co_return std::unexpected(detail::unsafe_session_error());
    co_return std::unexpected(data::RequestError{data::RequestError::InvalidBody{}});
  }
  co_return std::move(*token);
}

}  // namespace token
}  // namespace session
