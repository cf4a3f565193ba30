/*
 * Keeps secrets either in the desktop keyring through libsecret or in a map in memory, behind one
 * interface. A keyring call starts a watchdog thread, blocks in libsecret with that watchdog's
 * cancellable, then turns the GError it may get into one of the interface's error values. Secrets
 * travel as move-only blobs that zero their bytes when replaced or destroyed. The keyring store
 * holds nothing but its time bound, while the memory store guards its map and its availability
 * switch with a mutex.
 */
#include "platform/credential_store.hpp"

#include <libsecret/secret.h>
#include <string.h>

#include <condition_variable>
#include <stop_token>
#include <thread>

#include "platform/thread_start.hpp"

namespace platform {
namespace {

// Items are found by these two attributes; the label is what keyring browsers show.
const SecretSchema* session_schema() {
  // Static because a pointer to it is handed out. The null name ends the attribute list. Lookups
  // and removals pass the target alone; the user name is given only when an item is written.
  static const SecretSchema schema = {"org.vantorra.Credential",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Cancels a libsecret call that has not finished within the bound.
class Deadline {
 public:
  // The cancellable must exist before the thread starts, since the thread uses it. With a bound of
  // 2000 ms, a call that returns after 300 ms ends the wait through the stop token and nothing is
  // cancelled.
  explicit Deadline(std::chrono::milliseconds bound) : cancellable_(g_cancellable_new()) {
    watchdog_ = std::jthread([this, bound](std::stop_token stop) {
      on_thread_start();
      std::mutex m;
      std::unique_lock lock(m);
      std::condition_variable_any cv;
      // The predicate is never true, so the wait ends by time-out or by a stop request and returns
      // false in both cases. The second test tells them apart: only a time-out cancels.
      if (!cv.wait_for(lock, stop, bound, [] { return false; }) && !stop.stop_requested())
        g_cancellable_cancel(cancellable_);
    });
  }
  ~Deadline() {
    // Stop and join come before the unref, because the watchdog may still be about to cancel
    // through this pointer. The stop request also cuts the wait short, so a quick call does not
    // sit out the full bound.
    watchdog_.request_stop();
    watchdog_.join();
    g_object_unref(cancellable_);
  }
  GCancellable* cancellable() const { return cancellable_; }

 private:
  GCancellable* cancellable_;
  std::jthread watchdog_;
};

// Takes ownership of the error and frees it, so callers must not touch it afterwards. A cancelled
// call reports G_IO_ERROR_CANCELLED, which lies in the G_IO_ERROR domain and so comes out as
// Unavailable.
CredentialError classify(GError* error) {
  // A missing or unreachable service, or our own time-out, means there is no keyring to use.
  const bool unavailable = error->domain == G_IO_ERROR || error->domain == G_DBUS_ERROR ||
                           g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT);
  g_error_free(error);
  return unavailable ? CredentialError::Unavailable : CredentialError::Failed;
}

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds bound) : bound_(bound) {}

  std::expected<SecretBlob, CredentialError> read(const std::string& target) override {
    Deadline deadline(bound_);
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(
        session_schema(), deadline.cancellable(), &error, "target", target.c_str(), nullptr);
    // The error is looked at first, because a null value alone means that the lookup worked and
    // found nothing.
    if (error != nullptr) return std::unexpected(classify(error));
    if (value == nullptr) return std::unexpected(CredentialError::NotFound);
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // The bytes belong to the secret value, so they are copied into the blob before the reference
    // is dropped.
    SecretBlob blob(std::span(reinterpret_cast<const std::byte*>(bytes), length));
    secret_value_unref(value);  // libsecret keeps the value in memory it wipes itself
    return blob;
  }

  std::expected<void, CredentialError> write(const std::string& target,
                                             const std::string& user_name,
                                             std::span<const std::byte> blob) override {
    Deadline deadline(bound_);
    GError* error = nullptr;
    SecretValue* value =
        secret_value_new(reinterpret_cast<const gchar*>(blob.data()),
                         static_cast<gssize>(blob.size()), "application/octet-stream");
    // The target serves twice, as the item's visible label and as the attribute that later lookups
    // match.
    const gboolean stored = secret_password_store_binary_sync(
        session_schema(), SECRET_COLLECTION_DEFAULT, target.c_str(), value, deadline.cancellable(),
        &error, "target", target.c_str(), "user", user_name.c_str(), nullptr);
    // Released before the results are checked, so that the failure paths do not leak it.
    secret_value_unref(value);
    if (error != nullptr) return std::unexpected(classify(error));
    if (!stored) return std::unexpected(CredentialError::Failed);
    return {};
  }

  std::expected<void, CredentialError> remove(const std::string& target) override {
    Deadline deadline(bound_);
    GError* error = nullptr;
    secret_password_clear_sync(session_schema(), deadline.cancellable(), &error, "target",
                               target.c_str(), nullptr);
    // The call's boolean result is ignored: it is false without an error when nothing matched,
    // which counts as success here.
    if (error != nullptr) return std::unexpected(classify(error));
    return {};
  }

 private:
  std::chrono::milliseconds bound_;
};

}  // namespace

SecretBlob& SecretBlob::operator=(SecretBlob&& other) noexcept {
  if (this != &other) {
    // Zeroes the old secret first, since the vector's move assignment would release that storage
    // with its contents intact. The self-assignment test keeps the wipe from destroying the value
    // being moved.
    wipe();
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

void SecretBlob::wipe() noexcept {
  // explicit_bzero is used because the compiler may drop a plain memset on memory that is about to
  // be released. It must run before clear(), which sets the size to zero.
  if (!bytes_.empty()) explicit_bzero(bytes_.data(), bytes_.size());
  bytes_.clear();
}

std::unique_ptr<CredentialStore> secret_service_store(std::chrono::milliseconds bound) {
  return std::make_unique<SecretServiceStore>(bound);
}

CredentialStore& system_credential_store() {
  // Built on the first call and shared by all callers; each operation gets two seconds.
  static SecretServiceStore store(std::chrono::seconds(2));
  return store;
}

std::expected<SecretBlob, CredentialError> MemoryCredentialStore::read(const std::string& target) {
  std::lock_guard lock(mutex_);
  if (!available_) return std::unexpected(CredentialError::Unavailable);
  const auto it = entries_.find(target);
  if (it == entries_.end()) return std::unexpected(CredentialError::NotFound);
  // Blobs cannot be copied implicitly, so a new one is built from the bytes and the entry stays in
  // the map.
  return SecretBlob(it->second.blob.bytes());
}

std::expected<void, CredentialError> MemoryCredentialStore::write(const std::string& target,
                                                                  const std::string& user_name,
                                                                  std::span<const std::byte> blob) {
  std::lock_guard lock(mutex_);
  if (!available_) return std::unexpected(CredentialError::Unavailable);
  // Overwriting an entry move-assigns its blob, which wipes the earlier secret.
  entries_.insert_or_assign(target, Entry{user_name, SecretBlob(blob)});
  return {};
}

std::expected<void, CredentialError> MemoryCredentialStore::remove(const std::string& target) {
  std::lock_guard lock(mutex_);
  if (!available_) return std::unexpected(CredentialError::Unavailable);
  entries_.erase(target);
  return {};
}

void MemoryCredentialStore::set_available(bool available) {
  std::lock_guard lock(mutex_);
  available_ = available;
}

std::size_t MemoryCredentialStore::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace platform
