// The race of an attempt's signing task and its cancel signal: the first to end decides, the
// other is abandoned, and a new attempt or a dropped page cancels the running one.
#include "webauthn/security_key.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "data/environment.hpp"
#include "webauthn/assertion.hpp"
#include "webauthn/latch.hpp"
#include "webauthn/worker_pool.hpp"

namespace session {
namespace {

using namespace std::chrono_literals;
namespace asio = boost::asio;

// Runs the awaitable on two threads; nothing (and the context stopped) if it has not ended, and
// all its work with it, within the limit.
template <class T>
std::optional<T> run_bounded(asio::awaitable<T> task, std::chrono::milliseconds limit = 5s) {
  asio::io_context context;
  // Spawned before the threads start, so that run() finds work and does not return at once.
  auto future = asio::co_spawn(context, std::move(task), asio::use_future);
  std::thread a([&] { context.run(); });
  std::thread b([&] { context.run(); });
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The context stops by itself only when no work is left, so this waits for the losing side of a
  // race as well as for the result. A side left running shows up as a time-out even when the
  // outcome is already known.
  while (!context.stopped() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  // Must be read before the stop() below, after which stopped() is true in either case.
  const bool finished = context.stopped();
  context.stop();
  a.join();
  b.join();
  // Returning here keeps get() from blocking on a task that never ended. On the other path get()
  // also rethrows an exception that left the task.
  if (!finished) return std::nullopt;
  return future.get();
}

const data::environment::Addresses kAddresses{"http://127.0.0.1:1/v2", "http://127.0.0.1:1",
                                              "ws://127.0.0.1:1"};

Token pending() {
  return Token{data::Secret(std::string_view("id")), data::Secret(std::string_view("a")),
               data::Secret(std::string_view("t")), data::Secret(std::string_view("m")), 0};
}

// An awaitable runs nothing until it is awaited, so the result is made inside the race and not
// when the test builds the attempt.
asio::awaitable<SecurityKeyOutcome> signs_at_once() {
  co_return SignedAssertion{pending(), webauthn::PublicKeyCredential{{1}, {1}, "public-key", {}}};
}

// Never signs; notes when its wait is abandoned.
asio::awaitable<SecurityKeyOutcome> never_signs(std::shared_ptr<std::atomic<bool>> abandoned) {
  // Nobody else can reach this latch, so its wait ends only by being abandoned.
  webauthn::Latch<int> never;
  auto value = co_await never.wait();
  if (!value) *abandoned = true;
  // Deliberately not Canceled: if the race handed back the abandoned task's own result, the tests
  // would see the difference.
  co_return std::unexpected(SecurityKeyError{SecurityKeyError::WrongKey{}});
}

// Pairs a scripted signing task with the real number and cancel wait from start_u2f, which also
// puts the matching sender into the slot. The caller must keep the slot for as long as the attempt
// should live, since emptying it is the cancel signal.
token::SecurityKeyAttempt attempt_with(asio::awaitable<SecurityKeyOutcome> sign,
                                       std::optional<CancelSender>& slot) {
  auto started = token::start_u2f(kAddresses, pending(), CredentialRequest{}, slot);
  // The platform stays out of it.
  return token::SecurityKeyAttempt{started.number, std::move(sign), std::move(started.wait)};
}

TEST(SecurityKeyRace, ASignedAssertionWinsAndTheWaitIsAbandoned) {
  std::optional<CancelSender> slot;
  auto outcome = run_bounded(token::race(attempt_with(signs_at_once(), slot)));
  // The slot is still full here, so the wait can have ended only because the race abandoned it.
  ASSERT_TRUE(outcome) << "the wait was left running";
  ASSERT_TRUE(outcome->has_value());
  EXPECT_EQ((*outcome)->credential.id, (webauthn::Bytes{1}));
  slot.reset();  // a signal after the end does nothing
}

TEST(SecurityKeyRace, DroppingTheSenderCancelsAndAbandonsTheSigning) {
  auto abandoned = std::make_shared<std::atomic<bool>>(false);
  std::optional<CancelSender> slot;
  auto attempt = attempt_with(never_signs(abandoned), slot);
  // The pause normally lets the race begin waiting first, so the signal arrives in the middle of
  // it.
  std::thread drop([&] {
    std::this_thread::sleep_for(20ms);
    slot.reset();
  });
  auto outcome = run_bounded(token::race(std::move(attempt)));
  // Joined before the fatal checks: they return from the test on failure, and destroying a thread
  // that is still joinable ends the process.
  drop.join();
  ASSERT_TRUE(outcome) << "the signing was left running";
  ASSERT_FALSE(outcome->has_value());
  EXPECT_TRUE(std::holds_alternative<SecurityKeyError::Canceled>(outcome->error().value));
  EXPECT_TRUE(*abandoned);
}

TEST(SecurityKeyRace, TheSigningWinsATie) {
  std::optional<CancelSender> slot;
  auto attempt = attempt_with(signs_at_once(), slot);
  // Both sides can finish at once now, and the signed assertion must not be thrown away for the
  // cancel.
  slot.reset();  // the cancel is ready before the race starts
  auto outcome = run_bounded(token::race(std::move(attempt)));
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->has_value());
}

TEST(SecurityKeyRace, ANewAttemptCancelsThePreviousOne) {
  auto abandoned = std::make_shared<std::atomic<bool>>(false);
  std::optional<CancelSender> slot;
  auto first = attempt_with(never_signs(abandoned), slot);
  // Filling the same slot again drops the first sender, so the first attempt is canceled before
  // its race even starts.
  auto second = attempt_with(signs_at_once(), slot);
  EXPECT_NE(first.number, second.number);
  EXPECT_EQ(slot->attempt(), second.number);
  auto first_outcome = run_bounded(token::race(std::move(first)));
  ASSERT_TRUE(first_outcome);
  ASSERT_FALSE(first_outcome->has_value());
  EXPECT_TRUE(std::holds_alternative<SecurityKeyError::Canceled>(first_outcome->error().value));
  // The second attempt must still succeed: the cancel belongs to the first sender and does not
  // carry over.
  auto second_outcome = run_bounded(token::race(std::move(second)));
  ASSERT_TRUE(second_outcome);
  EXPECT_TRUE(second_outcome->has_value());
}

// A key nobody touches: the call blocks for the whole time-out unless it is told to stop.
class UntouchedKey final : public webauthn::Authenticator {
 public:
  std::expected<webauthn::Assertion, webauthn::WebAuthnError> get_assertion(
      const webauthn::AssertionRequest& request) override {
    // Set before blocking, so the test can wait until the key is really being asked.
    calls = true;
    std::mutex mutex;
    // The plain condition_variable has no wait that takes a stop token.
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is never true, so only the stop request or the time-out ends this wait.
    wake.wait_for(lock, request.stop, std::chrono::milliseconds(request.timeout_ms),
                  [] { return false; });
    // Tells the two endings apart, since the error returned is the same for both.
    stopped = request.stop.stop_requested();
    return std::unexpected(webauthn::WebAuthnError{webauthn::WebAuthnError::Dom{"not allowed"}});
  }
  std::atomic<bool> calls{false}, stopped{false};
};

asio::awaitable<SecurityKeyOutcome> signs_with(std::shared_ptr<webauthn::Authenticator> key) {
  // The longest time-out a server can ask for.
  CredentialRequest request{{1}, 4294967295u, "vantorra.example", {}};
  // The relying party equals the origin's host, so the request is allowed and gets as far as the
  // key. Its time-out of 4294967295 ms is about 49 days, so within the test's limits only a stop
  // can end the call.
  auto result = co_await webauthn::request_assertion(std::move(request), "https://vantorra.example",
                                                     std::move(key), 8);
  if (!result)
    co_return std::unexpected(SecurityKeyError{SecurityKeyError::WebAuthn{result.error()}});
  co_return SignedAssertion{pending(), std::move(*result)};
}

bool eventually(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the clock, so one that already holds succeeds whatever the
  // limit.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(SecurityKeyRace, AnAbandonedAttemptStopsTheKeyAndFreesItsWorkers) {
  auto key = std::make_shared<UntouchedKey>();
  std::optional<CancelSender> slot;
  auto attempt = attempt_with(signs_with(key), slot);
  std::thread drop([&] {
    // Waits for the key call to begin, so the cancel meets a blocked key. If it never begins, the
    // slot is still emptied after the limit and the thread can be joined.
    eventually(5s, [&] { return key->calls.load(); });
    slot.reset();  // the page is left while the key waits for a touch
  });
  auto outcome = run_bounded(token::race(std::move(attempt)));
  drop.join();
  ASSERT_TRUE(outcome);
  ASSERT_FALSE(outcome->has_value());
  EXPECT_TRUE(std::holds_alternative<SecurityKeyError::Canceled>(outcome->error().value));
  // Polled, because the blocking call may return a little after the race has given its outcome.
  EXPECT_TRUE(eventually(5s, [&] { return key->stopped.load(); })) << "the key call still runs";
  // The count is global and not tied to this attempt, so it reaches zero only when no worker of
  // any attempt is left.
  EXPECT_TRUE(eventually(5s, [] { return webauthn::detail::live_workers.load() == 0; }))
      << webauthn::detail::live_workers.load() << " workers left";
}

TEST(SignU2f, ARelyingPartyOutsideTheWebBaseIsRefusedBeforeAnyKeyIsAsked) {
  CredentialRequest request{{1}, 1000, "vantorra.example", {}};
  auto outcome = run_bounded(token::sign_u2f(kAddresses, std::move(request), pending()));
  ASSERT_TRUE(outcome);
  ASSERT_FALSE(outcome->has_value());
  EXPECT_EQ(outcome->error(), (SecurityKeyError{SecurityKeyError::WebAuthn{webauthn::WebAuthnError{
                                  webauthn::WebAuthnError::Dom{"not allowed"}}}}));
}

}  // namespace
}  // namespace session
