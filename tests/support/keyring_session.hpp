#pragma once
// A private D-Bus session bus for one test process, with an unlocked keyring daemon answering as
// the Secret Service (or, for the "no keyring" cases, none). It gets a fresh HOME and runtime
// folder, points this process's environment at them while it lives, and stops everything after.
#include <sys/types.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/spawn.hpp"

namespace test_support {

// The error text of a second start in one process (see start()).
inline constexpr std::string_view kOnePerProcess = "one keyring session per test process";

class KeyringSession {
 public:
  enum class Service { Keyring, None };

  // At most once per process.
  static std::expected<std::unique_ptr<KeyringSession>, std::string> start(
      Service service = Service::Keyring);
  ~KeyringSession();
  KeyringSession(const KeyringSession&) = delete;
  KeyringSession& operator=(const KeyringSession&) = delete;

  const std::string& bus_address() const { return bus_address_; }
  // The keyring daemon, for tests that make it stop answering (SIGSTOP) and resume (SIGCONT).
  pid_t keyring_pid() const { return keyring_.pid(); }

 private:
  KeyringSession() = default;

  std::string dir_;
  std::string bus_address_;
  platform::Child bus_;
  platform::Child keyring_;
  void* bus_connection_ = nullptr;  // the process's session-bus connection, kept from exiting us
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
};

}  // namespace test_support

// In a test body: starts the session into `var`, skips the test when this process already had
// one, and fails it when the bus or the keyring would not start.
#define START_KEYRING_SESSION(var, service)                                 \
  auto var = ::test_support::KeyringSession::start(service);                \
  if (!var && var.error() == ::test_support::kOnePerProcess)                \
    GTEST_SKIP() << "needs a process of its own (a PER_CASE test program)"; \
  ASSERT_TRUE(var.has_value()) << var.error()
