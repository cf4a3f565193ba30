// Signing in by security key against the local service, with the software key standing in for
// the hardware: the service checks the client data, the relying party, the counter and the
// signature with the key it registered for the demo account.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/environment.hpp"
#include "data/session/login.hpp"
#include "tests/support/run_task.hpp"
#include "tests/support/sim_process.hpp"
#include "webauthn/authenticator.hpp"
#include "webauthn/security_key.hpp"

namespace session {
namespace {

using test_support::run;

// A fresh P-256 key in a PEM file of the test's own.
std::string write_new_key(const std::filesystem::path& path) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  FILE* file = std::fopen(path.c_str(), "wb");
  // With no cipher and no passphrase the key is written unencrypted, so it can be loaded without a
  // prompt.
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  // Closing flushes the key to disk before the path is handed out for reading.
  std::fclose(file);
  EVP_PKEY_free(key);
  return path.string();
}

// Every test starts its own service process, so counters and sessions do not pass from one to the
// next. The directory name depends only on the process id and is the same for all tests of a run,
// which is why each test removes it at its end.
class SoftwareKeyFlow : public testing::Test {
 protected:
  void SetUp() override {
    sim_ = std::make_unique<test_support::SimProcess>(
        std::vector<std::string>{"--demo-mfa", "key", "--quiet"});
    // Asked of the running process, so the service has to be started first.
    addresses_ = {sim_->api_base(), sim_->web_base(), sim_->stream_endpoint()};
    const auto reply = nlohmann::json::parse(sim_->get("/_sim/security-key").body);
    demo_key_ = reply["file"].get<std::string>();
    dir_ = std::filesystem::temp_directory_path() /
           ("vantorra-key-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  // The environment belongs to the whole process: a variable left set would choose the key for the
  // next test.
  void TearDown() override {
    ::unsetenv(std::string(webauthn::kSoftwareKeyVariable).c_str());
    std::filesystem::remove_all(dir_);
  }
  void use_key(const std::string& path) {
    ::setenv(std::string(webauthn::kSoftwareKeyVariable).c_str(), path.c_str(), 1);
  }

  SecondFactorStart::SecurityKey sign_in_by_password() {
    auto outcome = run(token::login(addresses_, sim_->username(), data::Secret(sim_->password())));
    // Not an ASSERT, which returns without a value and so cannot stand in a function that has a
    // result.
    EXPECT_TRUE(outcome.has_value());
    auto& start = std::get<LoginOutcome::SecondFactor>(outcome->value).start;
    // Throws if the service asks for another second factor, which fails the test at this point.
    return std::get<SecondFactorStart::SecurityKey>(std::move(start.value));
  }

  // Takes the start by const reference and leaves it whole, so a test can later compare the new
  // token with the pending one.
  SecurityKeyOutcome sign(const SecondFactorStart::SecurityKey& start) {
    // Has to outlive the run: dropping the sender inside it would cancel the attempt.
    std::optional<CancelSender> slot;
    return run(token::race(token::start_u2f(addresses_, start.pending, start.request, slot)));
  }

  std::unique_ptr<test_support::SimProcess> sim_;
  data::environment::Addresses addresses_;
  std::string demo_key_;
  std::filesystem::path dir_;
};

TEST_F(SoftwareKeyFlow, TheRegisteredKeySignsIn) {
  use_key(demo_key_);
  auto start = sign_in_by_password();
  auto outcome = sign(start);
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(outcome->credential.id, outcome->credential.raw_id);
  // Signing only produces the assertion; this second step posts it and trades the pending token
  // for a full one.
  auto token = run(
      token::login_u2f(addresses_, std::move(outcome->pending), std::move(outcome->credential)));
  ASSERT_TRUE(token.has_value());
  // The id stays that of the pending login, while the second-factor token must be a new one.
  EXPECT_EQ(token->id, start.pending.id);
  EXPECT_FALSE(token->token.empty());
  EXPECT_NE(token->mfa_token, start.pending.mfa_token);
}

TEST_F(SoftwareKeyFlow, AnotherKeyIsTheWrongKey) {
  // A valid key that the service never registered. The refusal comes out of the signing step
  // itself, as login_u2f is not called here.
  use_key(write_new_key(dir_ / "other.pem"));
  auto outcome = sign(sign_in_by_password());
  ASSERT_FALSE(outcome.has_value());
  EXPECT_TRUE(std::holds_alternative<SecurityKeyError::WrongKey>(outcome.error().value));
}

TEST_F(SoftwareKeyFlow, AnUnreadableKeyFailsTheAttempt) {
  // Nothing creates this file. The attempt must end with an error of its own kind and not as a
  // wrong key.
  use_key((dir_ / "missing.pem").string());
  auto outcome = sign(sign_in_by_password());
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), (SecurityKeyError{SecurityKeyError::WebAuthn{
                                 webauthn::WebAuthnError{webauthn::WebAuthnError::Unknown{}}}}));
}

TEST_F(SoftwareKeyFlow, AnAssertionThatDoesNotVerifyIsRefused) {
  use_key(demo_key_);
  auto start = sign_in_by_password();
  auto outcome = sign(start);
  ASSERT_TRUE(outcome.has_value());
  // Flipping the lowest bit of the last byte keeps the length and leaves every other field as
  // signed, so the refusal can only be about the signature.
  outcome->credential.response.signature.back() ^= 0x01;
  auto token = run(
      token::login_u2f(addresses_, std::move(outcome->pending), std::move(outcome->credential)));
  ASSERT_FALSE(token.has_value());
  // The lookup gives null for another kind of error, so it is checked before the status is read.
  const auto* bad = token.error().get<data::RequestError::BadStatus>();
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->status, data::ErrorStatus::Forbidden);
}

}  // namespace
}  // namespace session
