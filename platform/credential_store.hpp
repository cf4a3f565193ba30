#pragma once
// Secrets kept between runs: one blob per target name, in the user's keyring. Without a keyring
// nothing is kept; secrets never go to a plain file.
#include <chrono>
#include <cstddef>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The bytes of a stored secret; zeroed before their memory is released.
class SecretBlob {
 public:
  SecretBlob() = default;
  explicit SecretBlob(std::span<const std::byte> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  SecretBlob(SecretBlob&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretBlob& operator=(SecretBlob&& other) noexcept;
  SecretBlob(const SecretBlob&) = delete;
  SecretBlob& operator=(const SecretBlob&) = delete;
  ~SecretBlob() { wipe(); }

  std::span<const std::byte> bytes() const { return bytes_; }
  void wipe() noexcept;

 private:
  std::vector<std::byte> bytes_;
};

enum class CredentialError {
  NotFound,     // no entry under that name
  Unavailable,  // no keyring to ask, or it did not answer in time
  Failed,       // the keyring refused or failed the call
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual std::expected<SecretBlob, CredentialError> read(const std::string& target) = 0;
  // Replaces any earlier entry of the same target.
  virtual std::expected<void, CredentialError> write(const std::string& target,
                                                     const std::string& user_name,
                                                     std::span<const std::byte> blob) = 0;
  // A missing entry is no error.
  virtual std::expected<void, CredentialError> remove(const std::string& target) = 0;
};

// The Secret Service of the desktop session (D-Bus), as binary secrets. Each call gives up after
// `bound`, so a keyring that waits for a password prompt nobody answers cannot hang the caller.
std::unique_ptr<CredentialStore> secret_service_store(
    std::chrono::milliseconds bound = std::chrono::seconds(2));

// The store the application uses: the Secret Service.
CredentialStore& system_credential_store();

// A store in memory, for tests; `set_available(false)` makes every call fail as Unavailable.
class MemoryCredentialStore final : public CredentialStore {
 public:
  std::expected<SecretBlob, CredentialError> read(const std::string& target) override;
  std::expected<void, CredentialError> write(const std::string& target,
                                             const std::string& user_name,
                                             std::span<const std::byte> blob) override;
  std::expected<void, CredentialError> remove(const std::string& target) override;

  void set_available(bool available);
  std::size_t size() const;

 private:
  struct Entry {
    std::string user_name;
    SecretBlob blob;
  };
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  bool available_ = true;
};

}  // namespace platform
