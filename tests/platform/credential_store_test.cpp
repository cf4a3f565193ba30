/*
 * Checks that a secret written under a target name comes back byte for byte, is replaced by a
 * later write and is gone after a remove. The Secret Service store is run against a keyring that
 * works, a session without one and a keyring that has stopped answering; the last two must end in
 * Unavailable within a time limit. The in-memory store goes through the same calls in one process,
 * with its outage switched on and off by hand.
 */
#include "platform/credential_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "tests/support/keyring_session.hpp"

using platform::CredentialError;
using test_support::KeyringSession;

namespace {

using namespace std::chrono_literals;

// The zero at index 1 would cut a C string to 1 byte of the 7, and 0xff is never valid UTF-8, so a
// store that handles secrets as text fails the comparison.
constexpr std::array<std::byte, 7> kBlob{std::byte{'{'},  std::byte{0},    std::byte{0xff},
                                         std::byte{0x3d}, std::byte{0xd8}, std::byte{0x00},
                                         std::byte{'}'}};

std::vector<std::byte> bytes_of(const platform::SecretBlob& blob) {
  return {blob.bytes().begin(), blob.bytes().end()};
}

// Directories are walked but not counted, so an empty folder adds nothing.
std::size_t files_under(const std::string& dir) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    n += e.is_regular_file() ? 1 : 0;
  return n;
}

TEST(SecretServiceStore, RoundTripsBinaryBlobsReplacesAndRemoves) {
  START_KEYRING_SESSION(keyring, KeyringSession::Service::Keyring);
  auto store = platform::secret_service_store();
  const std::string target = "session.vantorra";

  EXPECT_EQ(store->read(target).error(), CredentialError::NotFound);
  ASSERT_TRUE(store->write(target, "session", kBlob).has_value());
  auto read = store->read(target);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(bytes_of(*read), std::vector<std::byte>(kBlob.begin(), kBlob.end()));

  // Shorter than the 7 bytes it replaces, so a leftover tail would show.
  const std::array<std::byte, 2> newer{std::byte{1}, std::byte{2}};
  ASSERT_TRUE(store->write(target, "session", newer).has_value());
  EXPECT_EQ(bytes_of(store->read(target).value()),
            std::vector<std::byte>(newer.begin(), newer.end()));
  EXPECT_EQ(store->read("other.target").error(), CredentialError::NotFound);

  EXPECT_TRUE(store->remove(target).has_value());
  EXPECT_EQ(store->read(target).error(), CredentialError::NotFound);
  EXPECT_TRUE(store->remove(target).has_value());  // a missing entry is no error
}

TEST(SecretServiceStore, WithoutASecretServiceNothingIsStoredAnywhere) {
  START_KEYRING_SESSION(bus, KeyringSession::Service::None);
  auto store = platform::secret_service_store();
  // One clock covers all three calls: together they must fail within 6 seconds.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(store->write("session.vantorra", "session", kBlob).error(),
            CredentialError::Unavailable);
  EXPECT_EQ(store->read("session.vantorra").error(), CredentialError::Unavailable);
  EXPECT_FALSE(store->remove("session.vantorra").has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
  EXPECT_EQ(files_under(std::getenv("HOME")), 0u);  // never a plain file instead
}

TEST(SecretServiceStore, AKeyringThatStopsAnsweringIsGivenUpOnInTime) {
  START_KEYRING_SESSION(keyring, KeyringSession::Service::Keyring);
  auto store = platform::secret_service_store(300ms);
  // The stopped keyring process still exists but cannot reply, so only the store's own 300 ms
  // limit ends each call.
  ASSERT_EQ(kill((*keyring)->keyring_pid(), SIGSTOP), 0);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(store->write("session.vantorra", "session", kBlob).error(),
            CredentialError::Unavailable);
  EXPECT_EQ(store->read("session.vantorra").error(), CredentialError::Unavailable);
  const auto took = std::chrono::steady_clock::now() - started;
  kill((*keyring)->keyring_pid(), SIGCONT);
  // Two calls of 300 ms make about 600 ms; the lower bound, with 50 ms of slack, shows that both
  // waited.
  EXPECT_GE(took, 550ms);
  EXPECT_LT(took, 3s);
}

TEST(MemoryCredentialStore, KeepsReplacesRemovesAndCanBeMadeUnavailable) {
  platform::MemoryCredentialStore store;
  EXPECT_EQ(store.read("t").error(), CredentialError::NotFound);
  ASSERT_TRUE(store.write("t", "session", kBlob).has_value());
  EXPECT_EQ(bytes_of(store.read("t").value()), std::vector<std::byte>(kBlob.begin(), kBlob.end()));
  // An empty secret is still an entry: the read succeeds with no bytes, and the size stays 1
  // because the write replaced the old value.
  ASSERT_TRUE(store.write("t", "session", std::span<const std::byte>{}).has_value());
  EXPECT_TRUE(store.read("t").value().bytes().empty());
  EXPECT_EQ(store.size(), 1u);
  store.set_available(false);
  EXPECT_EQ(store.read("t").error(), CredentialError::Unavailable);
  EXPECT_EQ(store.write("t", "session", kBlob).error(), CredentialError::Unavailable);
  store.set_available(true);
  EXPECT_TRUE(store.remove("t").has_value());
  EXPECT_EQ(store.size(), 0u);
}

}  // namespace
