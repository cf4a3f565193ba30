// The real program under a private X server, signed in as a user would: the local service, a
// fresh HOME and keyring, keys typed through the X server, screenshots read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/dashboard/local.hpp"
#include "data/session/token_store.hpp"
#include "tests/e2e/desktop.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/screenshot.hpp"
#include "tests/support/sim_process.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using e2e::key;
using e2e::read_file;
using e2e::run;
using e2e::screen_text;
using e2e::type;

TEST(SignInEndToEnd, PasswordAndOneTimeCodeReachTheDashboard) {
  const fs::path shots = fs::current_path() / "e2e-screens";
  fs::create_directories(shots);
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  // A returning user: the sign-in form comes first. The program talks to the service of its build
  // settings.
  auto desktop = e2e::start_desktop({.returning_user = true});
  ASSERT_TRUE(desktop) << desktop.error();
  const fs::path config = fs::path(std::getenv("HOME")) / ".config" / "vantorra";
  const test_support::SimProcess& sim = *desktop->sim;
  const test_support::Xvfb* x = &desktop->x;
  e2e::Client* client = &desktop->client;

  std::string text;
  ASSERT_TRUE(test_support::eventually(30s,
                                       [&] {
                                         text = screen_text(*x, shots, "sign-in");
                                         return text.find("Sign in with your Vantorra") !=
                                                std::string::npos;
                                       }))
      << text << client->output();
  EXPECT_NE(text.find("Create Account"), std::string::npos);
  EXPECT_NE(text.find(".2.2"), std::string::npos);  // the version label ("0" reads as "8")

  // A click gives the window the keyboard; the user name field has the focus, Tab moves to the
  // password, Enter submits.
  run(*x, {"xdotool", "mousemove", "512", "366", "click", "1"});
  type(*x, sim.username());
  key(*x, "Tab");
  type(*x, sim.password());
  key(*x, "Return");

  ASSERT_TRUE(test_support::eventually(30s, [&] {
    text = screen_text(*x, shots, "code");
    return text.find("code") != std::string::npos || text.find("Code") != std::string::npos;
  })) << text;
  const std::string code = sim.current_code();
  type(*x, code);
  key(*x, "Return");

  // Admitted: the dashboard's loading screen, and the service saw the "boot" event.
  ASSERT_TRUE(test_support::eventually(30s, [&] {
    auto events = sim.get("/_sim/events").body;
    return events.find("native.desktop.boot") != std::string::npos;
  }));
  // The loading logo shows only until the stream connects and the dashboard is read.
  EXPECT_EQ(screen_text(*x, shots, "loading").find("Sign in"), std::string::npos);

  // Loaded: the starting dashboard's selected board, filled from the service.
  ASSERT_TRUE(test_support::eventually(30s, [&] {
    text = screen_text(*x, shots, "dashboard");
    return text.find("Sample Board") != std::string::npos;
  })) << text;
  std::this_thread::sleep_for(3s);  // let the first batches draw, for the kept picture only
  screen_text(*x, shots, "dashboard");
  if (const char* keep = std::getenv("VANTORRA_E2E_KEEP_SHOT"))
    fs::copy_file(shots / "dashboard.png", keep, fs::copy_options::overwrite_existing);

  request_close(x->display(), "Vantorra");
  auto status = client->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());

  // The window record saved at sign-in, the session in the keyring.
  auto local = dashboard::Local::parse(read_file(config / "settings.json"));
  ASSERT_TRUE(local);
  EXPECT_EQ(local->window_size, (dashboard::WindowSize{1024, 768}));
  ASSERT_TRUE(local->logged_in_at);
  EXPECT_GT(*local->logged_in_at, 1);
  auto stored = session::token::load();
  ASSERT_TRUE(stored);

  // No secret in anything the program wrote.
  const std::string outputs = client->output() + read_file(config / "settings.json");
  const std::string secrets[] = {sim.password(), code, std::string(stored->token.expose()),
                                 std::string(stored->mfa_token.expose())};
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    EXPECT_EQ(outputs.find(secret), std::string::npos);
  }
}

}  // namespace
