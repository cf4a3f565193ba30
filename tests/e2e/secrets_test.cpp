// The real program's memory once the user has logged out, read as a debugger would: no copy of
// the password, the one-time code or the session it was given may be left.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "data/session/token_store.hpp"
#include "tests/e2e/desktop.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/memory_scan.hpp"
#include "tests/support/sim_process.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"

namespace {

using namespace std::chrono_literals;

using e2e::click;

TEST(SecretsEndToEnd, NoneLeftInMemoryAfterLogOut) {
  const auto shots = e2e::empty_directory("e2e-secrets-screens");
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  auto desktop = e2e::start_desktop();
  ASSERT_TRUE(desktop) << desktop.error();
  const test_support::SimProcess& sim = *desktop->sim;
  const test_support::Xvfb* x = &desktop->x;
  e2e::Client* client = &desktop->client;
  std::string code;
  const auto window = e2e::sign_in_to_board(*desktop, shots, "Sample Board", &code, 40s);
  ASSERT_TRUE(window) << window.error();
  auto stored = session::token::load();
  ASSERT_TRUE(stored);
  const std::string token(stored->token.expose()), mfa(stored->mfa_token.expose());

  // The menu button sits at the top right of the window; its "Log out" (red, which the reader
  // misses) stands at the right end of the "Online" row.
  click(*x, {window->x + window->width - 22, window->y + 22});
  std::optional<ui::Point> log_out;
  ASSERT_TRUE(test_support::eventually(20s, [&] {
    for (const auto& word : e2e::screen_words(*x, shots, "secrets-menu"))
      if (word.text == "Online")
        log_out = ui::Point{window->x + window->width - 57, word.bounds.center().y};
    return log_out.has_value();
  }));
  click(*x, *log_out);
  auto signed_out = e2e::wait_for_text(*x, shots, "secrets-signed-out", "Sign in with your", 30s);
  ASSERT_TRUE(signed_out) << signed_out.error();
  // The form shows as the session's last tasks end: give them a moment to let go.
  std::this_thread::sleep_for(3s);

  const pid_t pid = client->child.pid();
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(test_support::eventually(5s, [&] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && line.size() > close + 2 && line[close + 2] == 'T';
  }));
  const std::vector<std::string> needles{sim.password(), code, token, mfa};
  // The code is six digits, which the market numbers held as text contain now and then.
  const auto counts = test_support::count_in_memory(pid, needles, {false, true, false, false});
  ::kill(pid, SIGCONT);
  const char* names[] = {"password", "one-time code", "session token", "mfa token"};
  for (std::size_t k = 0; k < needles.size(); ++k)
    EXPECT_EQ(counts[k], 0u) << "copies of the " << names[k];

  request_close(x->display(), e2e::kTitle);
  auto status = client->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
}

}  // namespace
