// One assertion: what reaches the authenticator, what comes back, and the worker pool that runs
// the blocking call.
#include "webauthn/assertion.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <chrono>
#include <future>
#include <thread>

#include "tests/support/eventually.hpp"
#include "tests/support/run_task.hpp"
#include "webauthn/client_data.hpp"
#include "webauthn/worker_pool.hpp"

namespace webauthn {
namespace {

using namespace std::chrono_literals;

// Records what it was asked and answers as told.
class RecordingAuthenticator final : public Authenticator {
 public:
  // The request's fields are copied, not referenced, so a test can read them after the call has
  // returned. The allow list is dereferenced without a check, so the request must carry a list
  // even when it has no entries.
  std::expected<Assertion, WebAuthnError> get_assertion(const AssertionRequest& r) override {
    rp_id = r.rp_id;
    client_data = std::string(r.client_data_json);
    allowed = *r.allow_credentials;
    timeout_ms = r.timeout_ms;
    ++calls;
    return answer;
  }
  std::string rp_id, client_data;
  std::vector<Bytes> allowed;
  // Starts at 1 so that a row expecting 0 passes only if the call really stored a 0.
  std::uint32_t timeout_ms = 1;
  int calls = 0;
  // Credential id, authenticator data and signature, in that order. Each has different bytes, so a
  // swapped field shows up in the credential's checks.
  std::expected<Assertion, WebAuthnError> answer = Assertion{{7, 7}, {1, 2, 3}, {4, 5}};
};

// The challenge is always the bytes aa bb, which the client data check repeats. The ids are taken
// by value so that each can be moved into its descriptor.
session::CredentialRequest request_with(std::uint64_t timeout, std::vector<Bytes> ids) {
  session::CredentialRequest r{{0xaa, 0xbb}, timeout, "vantorra.example", {}};
  for (auto& id : ids) r.allow_credentials.push_back({std::move(id)});
  return r;
}

using test_support::eventually;

TEST(GetAssertion, PassesTheRequestAndBuildsTheCredential) {
  RecordingAuthenticator key;
  auto result = get_assertion(request_with(60000, {{1}, {2, 2}}), "https://vantorra.example", key);
  ASSERT_TRUE(result);
  EXPECT_EQ(key.rp_id, "vantorra.example");
  EXPECT_EQ(key.allowed, (std::vector<Bytes>{{1}, {2, 2}}));
  EXPECT_EQ(key.timeout_ms, 60000u);
  // The credential carries exactly the bytes the key hashed.
  EXPECT_EQ(key.client_data, collected_client_data(Bytes{0xaa, 0xbb}, "https://vantorra.example"));
  EXPECT_EQ(std::string(result->response.client_data_json.begin(),
                        result->response.client_data_json.end()),
            key.client_data);
  EXPECT_EQ(result->id, (Bytes{7, 7}));
  EXPECT_EQ(result->raw_id, result->id);
  EXPECT_EQ(result->type, "public-key");
  EXPECT_EQ(result->response.authenticator_data, (Bytes{1, 2, 3}));
  EXPECT_EQ(result->response.signature, (Bytes{4, 5}));
  EXPECT_EQ(result->response.user_handle, "");
}

TEST(GetAssertion, TimeoutKeepsItsLow32BitsAndAnEmptyAllowListStaysEmpty) {
  struct Row {
    std::uint64_t timeout;
    std::uint32_t passed;
  };
  // 4294967296 is 2^32, whose low 32 bits are all 0, so 0 is passed on; one more leaves 1. 60000
  // fits and arrives whole.
  for (const Row& row : {Row{4294967296u, 0}, Row{0, 0}, Row{4294967297u, 1}, Row{60000, 60000}}) {
    SCOPED_TRACE(row.timeout);
    RecordingAuthenticator key;
    get_assertion(request_with(row.timeout, {}), "https://vantorra.example", key);
    EXPECT_EQ(key.timeout_ms, row.passed);
    EXPECT_TRUE(key.allowed.empty());
  }
}

TEST(GetAssertion, AuthenticatorErrorsPassUnchanged) {
  for (const WebAuthnError& error : {WebAuthnError{WebAuthnError::InvalidState{}},
                                     WebAuthnError{WebAuthnError::Dom{"not allowed"}},
                                     WebAuthnError{WebAuthnError::Unknown{}}}) {
    RecordingAuthenticator key;
    key.answer = std::unexpected(error);
    auto result = get_assertion(request_with(1, {}), "https://vantorra.example", key);
    // Has to stop the test on failure, as error() may not be read from a result that holds a
    // value.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), error);
  }
}

TEST(RequestAssertion, RunsOnThePoolAndItsWorkersEnd) {
  auto key = std::make_shared<RecordingAuthenticator>();
  auto result = test_support::run(
      request_assertion(request_with(5, {{1}}), "https://vantorra.example", key, 3));
  ASSERT_TRUE(result);
  EXPECT_EQ(key->calls, 1);
  // Polled, because a worker may still be winding down when the result arrives.
  EXPECT_TRUE(eventually(5s, [] { return detail::live_workers.load() == 0; }));
}

TEST(WorkerPool, ATaskWhoseHandleIsGoneDoesNotRun) {
  auto created = WorkerPool::create(1);
  ASSERT_TRUE(created);
  // Held in an optional so that reset() can destroy the pool at a chosen point, before the test
  // ends.
  std::optional<WorkerPool> pool = std::move(*created);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<bool> second_ran{false};
  // Occupies the only worker until the promise is set, which keeps the second task queued.
  auto first = pool->submit<int>([released] {
    released.wait();
    return 1;
  });
  auto second = pool->submit<int>([&] {
    second_ran = true;
    return 2;
  });
  second.reset();  // abandoned while the only worker is busy
  // Must follow second.reset(): released earlier, the worker could start the second task while its
  // handle still existed.
  release.set_value();
  pool.reset();
  // With no worker left nothing can set second_ran later, so the check below is final.
  EXPECT_TRUE(eventually(5s, [] { return detail::live_workers.load() == 0; }));
  EXPECT_FALSE(second_ran);
  // The first task's handle was kept, so its result is there even after the pool is gone.
  EXPECT_TRUE(first->result.is_set());
}

TEST(WorkerPool, NoProcessorsStillMeansOneWorker) {
  // Asks for zero workers; if none were started, the task below would never run and its result
  // would never come.
  auto created = WorkerPool::create(0);
  ASSERT_TRUE(created);
  std::optional<WorkerPool> pool = std::move(*created);
  auto handle = pool->submit<int>([] { return 5; });
  EXPECT_EQ(test_support::run(handle->result.wait()), 5);
  pool.reset();
  EXPECT_TRUE(eventually(5s, [] { return detail::live_workers.load() == 0; }));
}

}  // namespace
}  // namespace webauthn
