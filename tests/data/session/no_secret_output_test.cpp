// Passwords, codes and session texts never reach the program's output, on any path.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "data/environment.hpp"
#include "data/session/account_requests.hpp"
#include "data/session/cookies.hpp"
#include "data/session/login.hpp"
#include "data/session/permissions.hpp"
#include "data/session/token_store.hpp"
#include "tests/data/session/secret_from_text.hpp"
#include "tests/support/run_task.hpp"
#include "tests/support/sim_process.hpp"

namespace {

using test_support::run;

using test_support::secret;

TEST(NoSecretInOutput, TheAccountFlowsPrintNoSecret) {
  const std::string password = "Seeded-Password-4711";
  const std::string wrong_password = "Seeded-Wrong-Password-0815";
  const std::string recovery = "Seeded-Recovery-Code-2024";
  const std::string new_password = "Seeded-New-Account-Password-9";
  // Each text added here is searched for in the captured output at the end, so a new credential
  // used in this test has to be added too.
  std::vector<std::string> secrets = {password, wrong_password, recovery, new_password};

  // The simulator is given the same password and recovery code that the calls below use, and
  // "code" as its second factor, which is why the start value is read as SecondFactorStart::Code.
  test_support::SimProcess sim(
      {"--quiet", "--password", password, "--recovery-code", recovery, "--demo-mfa", "code"});
  const data::environment::Addresses addresses{sim.api_base(), sim.web_base(),
                                               sim.stream_endpoint()};

  // Output is checked from here until it is fetched below, so every call under test has to lie
  // between the two.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();

  (void)run(session::token::login(addresses, sim.username(), secret(wrong_password)));
  auto outcome = run(session::token::login(addresses, sim.username(), secret(password)));
  ASSERT_TRUE(outcome.has_value());
  auto& start = std::get<session::LoginOutcome::SecondFactor>(outcome->value).start;
  const session::Token pending = std::get<session::SecondFactorStart::Code>(start.value).pending;
  // The code is known only at run time, so it joins the list here.
  const std::string code = sim.current_code();
  secrets.push_back(code);
  (void)run(session::token::login_totp(addresses, secret("999999999"), pending));
  auto signed_in = run(session::token::login_totp(addresses, secret(code), pending));
  ASSERT_TRUE(signed_in.has_value());
  (void)run(session::token::recover_mfa(addresses, secret("Seeded-Wrong-Recovery"), pending));
  (void)run(session::token::recover_mfa(addresses, secret(recovery), pending));
  auto created = run(session::token::create_account(addresses, "n@example.test", "seeded",
                                                    secret(new_password), true));
  ASSERT_TRUE(created.has_value());
  (void)run(session::fetch_permissions(addresses, *signed_in));
  // The fault is set after the first permissions fetch, so the same function runs once without it
  // and once with it.
  sim.set_faults(R"({"refuse_version":true})");
  (void)run(session::fetch_permissions(addresses, *created));

  // Failure paths that do report on stderr.
  platform::MemoryCredentialStore store;
  // The store stays unavailable for both saves below, and the first one produces the "session not
  // stored" report that the last check looks for.
  store.set_available(false);
  (void)session::token::save(*signed_in, store);
  session::Token old = *signed_in;
  // A count of 0 lies before 1970, and such an expiry cannot be encoded.
  old.expires_at = 0;
  (void)session::token::save(std::move(old), store);
  session::Token broken = *signed_in;
  // The list gets the text without its control byte, so a message that escapes or drops that byte
  // is still caught.
  broken.token = secret("Seeded-Token-With-Control\x01");
  secrets.push_back("Seeded-Token-With-Control");
  (void)run(session::fetch_permissions(addresses, std::move(broken)));

  const std::string printed =
      testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  // The braced list needs a single element type. pending is already const, so as_const makes the
  // other two pointers const as well.
  for (const session::Token* t : {&pending, &std::as_const(*signed_in), &std::as_const(*created)}) {
    secrets.emplace_back(t->token.expose());
    // An empty text is found at position 0 of any string, so listing one would fail the search
    // below.
    if (!t->mfa_token.empty()) secrets.emplace_back(t->mfa_token.expose());
    secrets.emplace_back(session::token::session_cookie_header(*t).expose());
  }
  // The failure message leaves the text out, as a failing run would otherwise print the secret
  // itself.
  for (const auto& s : secrets) EXPECT_EQ(printed.find(s), std::string::npos) << "printed a secret";
  EXPECT_NE(printed.find("session not stored"), std::string::npos);  // the reports did run
}

}  // namespace
