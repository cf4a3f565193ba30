// The first security key plugged in, through libfido2. The key must see the user's touch; no PIN
// is asked (user verification is discouraged). There is no platform dialog here, so no owner
// window is needed.
#include <fido.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>

#include "webauthn/authenticator.hpp"
#include "webauthn/cbor_bytes.hpp"

namespace webauthn {
namespace {

// What the platform takes when the server names no time-out.
constexpr std::chrono::milliseconds kDefaultTimeout{60'000};
// How often to look for a key while the user has not inserted one.
constexpr std::chrono::milliseconds kPollInterval{250};
constexpr std::size_t kMostDevices = 16;

WebAuthnError dom(const char* text) { return WebAuthnError{WebAuthnError::Dom{text}}; }

WebAuthnError error_of(int code) {
  switch (code) {
    case FIDO_ERR_NO_CREDENTIALS:  // the key holds none of the allowed credentials
      return WebAuthnError{WebAuthnError::InvalidState{}};
    case FIDO_ERR_ACTION_TIMEOUT:
    case FIDO_ERR_USER_ACTION_TIMEOUT:
    case FIDO_ERR_OPERATION_DENIED:
    case FIDO_ERR_KEEPALIVE_CANCEL:
      return dom("not allowed");
    case FIDO_ERR_INVALID_ARGUMENT:
    case FIDO_ERR_INVALID_PARAM:
    case FIDO_ERR_INVALID_PARAMETER:
      return dom("not supported");
    case FIDO_ERR_UNSUPPORTED_OPTION:
    case FIDO_ERR_UNSUPPORTED_ALGORITHM:
      return dom("constraint error");
    default:
      return WebAuthnError{WebAuthnError::Unknown{}};
  }
}

struct DeviceListFree {
  std::size_t capacity;
  void operator()(fido_dev_info_t* list) const { fido_dev_info_free(&list, capacity); }
};
struct DeviceFree {
  void operator()(fido_dev_t* dev) const {
    fido_dev_close(dev);
    fido_dev_free(&dev);
  }
};
struct AssertFree {
  void operator()(fido_assert_t* a) const { fido_assert_free(&a); }
};

// The path of the first key found before the deadline or the stop.
std::optional<std::string> wait_for_device(std::chrono::steady_clock::time_point deadline,
                                           const std::stop_token& stop) {
  std::unique_ptr<fido_dev_info_t, DeviceListFree> list(fido_dev_info_new(kMostDevices),
                                                        DeviceListFree{kMostDevices});
  if (!list) return std::nullopt;
  for (;;) {
    std::size_t found = 0;
    if (fido_dev_info_manifest(list.get(), kMostDevices, &found) == FIDO_OK && found > 0)
      return std::string(fido_dev_info_path(fido_dev_info_ptr(list.get(), 0)));
    if (std::chrono::steady_clock::now() + kPollInterval > deadline) return std::nullopt;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    if (wake.wait_for(lock, stop, kPollInterval, [] { return false; }) || stop.stop_requested())
      return std::nullopt;
  }
}

class Fido2Authenticator final : public Authenticator {
 public:
  Fido2Authenticator() {
    static std::once_flag once;
    std::call_once(once, [] { fido_init(0); });
  }

  std::expected<Assertion, WebAuthnError> get_assertion(const AssertionRequest& request) override {
    const auto timeout =
        request.timeout_ms == 0 ? kDefaultTimeout : std::chrono::milliseconds(request.timeout_ms);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto path = wait_for_device(deadline, request.stop);
    if (!path) return std::unexpected(dom("not allowed"));  // no key arrived in time, or stopped

    std::unique_ptr<fido_dev_t, DeviceFree> dev(fido_dev_new());
    if (!dev) return std::unexpected(WebAuthnError{WebAuthnError::Unknown{}});
    if (int r = fido_dev_open(dev.get(), path->c_str()); r != FIDO_OK)
      return std::unexpected(error_of(r));
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    fido_dev_set_timeout(dev.get(), static_cast<int>(std::max<std::int64_t>(left.count(), 1)));

    std::unique_ptr<fido_assert_t, AssertFree> assertion(fido_assert_new());
    if (!assertion) return std::unexpected(WebAuthnError{WebAuthnError::Unknown{}});
    const auto* client = reinterpret_cast<const unsigned char*>(request.client_data_json.data());
    int r = fido_assert_set_rp(assertion.get(), request.rp_id.c_str());
    if (r == FIDO_OK)
      r = fido_assert_set_clientdata(assertion.get(), client, request.client_data_json.size());
    for (const auto& id : *request.allow_credentials)
      if (r == FIDO_OK) r = fido_assert_allow_cred(assertion.get(), id.data(), id.size());
    if (r == FIDO_OK) r = fido_assert_set_up(assertion.get(), FIDO_OPT_TRUE);
    if (r == FIDO_OK) r = fido_assert_set_uv(assertion.get(), FIDO_OPT_OMIT);
    // A stop while the key waits for a touch cancels the request on the key; the call then
    // returns at once instead of at the time-out.
    std::stop_callback cancel(request.stop, [device = dev.get()] { fido_dev_cancel(device); });
    if (request.stop.stop_requested()) return std::unexpected(dom("not allowed"));
    if (r == FIDO_OK) r = fido_dev_get_assert(dev.get(), assertion.get(), nullptr);
    if (r != FIDO_OK) return std::unexpected(error_of(r));
    if (fido_assert_count(assertion.get()) < 1)
      return std::unexpected(WebAuthnError{WebAuthnError::Unknown{}});

    auto bytes = [](const unsigned char* p, std::size_t n) { return Bytes(p, p + n); };
    auto data = unwrap_cbor_bytes({fido_assert_authdata_ptr(assertion.get(), 0),
                                   fido_assert_authdata_len(assertion.get(), 0)});
    if (!data) return std::unexpected(WebAuthnError{WebAuthnError::Unknown{}});
    return Assertion{
        bytes(fido_assert_id_ptr(assertion.get(), 0), fido_assert_id_len(assertion.get(), 0)),
        std::move(*data),
        bytes(fido_assert_sig_ptr(assertion.get(), 0), fido_assert_sig_len(assertion.get(), 0))};
  }
};

}  // namespace

std::shared_ptr<Authenticator> fido2_authenticator() {
  return std::make_shared<Fido2Authenticator>();
}

}  // namespace webauthn
