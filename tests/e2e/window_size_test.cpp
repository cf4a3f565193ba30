// The window the real program opens for the size stored in "settings.json": never below the
// smallest size the client draws in, never beyond the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/desktop.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using e2e::kTitle;

TEST(WindowSizeEndToEnd, TheStoredSizeOpensBetweenTheMinimumAndTheScreen) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  const fs::path home = std::getenv("HOME");
  const fs::path config = home / ".config" / "vantorra";
  fs::create_directories(config);
  auto x = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(x) << x.error();
  struct Row {
    const char* stored;
    float width, height;
  };
  const Row rows[] = {{"[0,0]", 426, 240},
                      {"[100,4000]", 426, 800},
                      {"[4294967295,4294967295]", 1280, 800},
                      {"[700,500]", 700, 500}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    std::ofstream(config / "settings.json")
        << R"({"window_size":)" << row.stored << R"(,"fullscreen":false})";
    auto client = e2e::start_client(*x, VANTORRA_E2E_CLIENT, home);
    ASSERT_TRUE(client) << client.error();
    std::optional<ui::Rectangle> bounds;
    ASSERT_TRUE(test_support::eventually(30s, [&] {
      bounds = e2e::window_bounds(*x, kTitle);
      return bounds.has_value();
    })) << client->output();
    EXPECT_EQ(bounds->width, row.width);
    EXPECT_EQ(bounds->height, row.height);
    request_close(x->display(), kTitle);
    auto status = client->child.wait_until(std::chrono::steady_clock::now() + 20s);
    ASSERT_TRUE(status) << client->output();
    EXPECT_TRUE(status->success());
  }
}

}  // namespace
