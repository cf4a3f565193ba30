#include "webauthn/assertion.hpp"

#include "webauthn/client_data.hpp"
#include "webauthn/worker_pool.hpp"

namespace webauthn {
namespace {

// Asks the running call to stop when the awaiting task ends, whichever way it ends: the worker
// and the pool it keeps alive are then freed without waiting for the key's time-out.
struct StopWhenDone {
  std::stop_source source;
  StopWhenDone() = default;
  StopWhenDone(const StopWhenDone&) = delete;
  StopWhenDone& operator=(const StopWhenDone&) = delete;
  ~StopWhenDone() { source.request_stop(); }
};

}  // namespace

AssertionResult get_assertion(const session::CredentialRequest& request, std::string_view origin,
                              Authenticator& authenticator, std::stop_token stop) {
  std::string client_data = collected_client_data(request.challenge, origin);
  std::vector<Bytes> allowed;
  allowed.reserve(request.allow_credentials.size());
  for (const auto& c : request.allow_credentials) allowed.push_back(c.id);
  // The platform takes 32 bits of milliseconds; higher bits are dropped as it always did.
  AssertionRequest call{.rp_id = request.rp_id,
                        .client_data_json = client_data,
                        .allow_credentials = &allowed,
                        .timeout_ms = static_cast<std::uint32_t>(request.timeout),
                        .stop = std::move(stop)};
  auto assertion = authenticator.get_assertion(call);
  if (!assertion) return std::unexpected(std::move(assertion.error()));
  PublicKeyCredential credential;
  credential.raw_id = assertion->credential_id;
  credential.id = std::move(assertion->credential_id);
  credential.response.client_data_json.assign(client_data.begin(), client_data.end());
  credential.response.authenticator_data = std::move(assertion->authenticator_data);
  credential.response.signature = std::move(assertion->signature);
  return credential;
}

boost::asio::awaitable<AssertionResult> request_assertion(
    session::CredentialRequest request, std::string origin,
    std::shared_ptr<Authenticator> authenticator, std::size_t workers) {
  auto pool = WorkerPool::create(workers);
  if (!pool) co_return std::unexpected(WebAuthnError{WebAuthnError::Unknown{}});
  auto stop = std::make_shared<StopWhenDone>();
  auto handle =
      pool->submit<AssertionResult>([request = std::move(request), origin = std::move(origin),
                                     authenticator, token = stop->source.get_token()]() {
        return get_assertion(request, origin, *authenticator, token);
      });
  auto result = co_await handle->result.wait();
  // Abandoned: the call is told to stop; the handle and the pool go when this frame does.
  if (!result) {
    stop->source.request_stop();
    co_return std::unexpected(WebAuthnError{WebAuthnError::Unknown{}});
  }
  co_return std::move(*result);
}

}  // namespace webauthn
