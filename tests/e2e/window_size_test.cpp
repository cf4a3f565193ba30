// The window the real program opens for the size stored in "settings.json": never below the
// smallest size the client draws in, never beyond the screen, at any content scale; and full
// screen, which fills the screen, leaves the stored windowed size as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <span>
#include <thread>

#include "tests/e2e/desktop.hpp"
#include "tests/e2e/x_resources.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"
#include "ui/window_resizes.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

using e2e::kTitle;

// What an X server says about the screen's pixel density: 96 dpi is a content scale of 1, 192 of 2.
std::string dpi(int value) { return "Xft.dpi:\t" + std::to_string(value) + "\n"; }

fs::path settings_folder() {
  const fs::path config = fs::path(std::getenv("HOME")) / ".config" / "vantorra";
  fs::create_directories(config);
  return config;
}

void store(const fs::path& config, const std::string& window_size, bool fullscreen) {
  std::ofstream(config / "settings.json")
      << R"({"window_size":)" << window_size << R"(,"fullscreen":)" << std::boolalpha << fullscreen
      << "}";
}

nlohmann::json stored(const fs::path& config) {
  return nlohmann::json::parse(e2e::read_file(config / "settings.json"), nullptr, false);
}

// Waits until the program's window has the size `width` x `height`; the size it last had.
::testing::AssertionResult sized(const test_support::Xvfb& x, float width, float height) {
  std::optional<ui::Rectangle> bounds;
  if (test_support::eventually(30s, [&] {
        bounds = e2e::window_bounds(x, kTitle);
        return bounds && bounds->width == width && bounds->height == height;
      }))
    return ::testing::AssertionSuccess();
  if (!bounds) return ::testing::AssertionFailure() << "no window";
  return ::testing::AssertionFailure()
         << "the window is " << bounds->width << " x " << bounds->height;
}

// Asks the program to close as a window manager would; it must end well.
::testing::AssertionResult closed(const test_support::Xvfb& x, e2e::Client& client) {
  request_close(x.display(), kTitle);
  auto status = client.child.wait_until(std::chrono::steady_clock::now() + 20s);
  if (status && status->success()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the program did not end well\n" << client.output();
}

struct OpenRow {
  const char* stored;
  float width, height;  // of the window on the screen, in screen pixels
};

// Starts the program once per row with the row's stored size and checks the window it opens.
void expect_opened_sizes(const test_support::Xvfb& x, std::span<const OpenRow> rows) {
  const fs::path config = settings_folder();
  for (const OpenRow& row : rows) {
    SCOPED_TRACE(row.stored);
    store(config, row.stored, false);
    auto client = e2e::start_client(x, VANTORRA_E2E_CLIENT, config.parent_path().parent_path());
    ASSERT_TRUE(client) << client.error();
    // The size it opens at, not one it may come to later.
    std::optional<ui::Rectangle> bounds;
    ASSERT_TRUE(test_support::eventually(30s, [&] {
      bounds = e2e::window_bounds(x, kTitle);
      return bounds.has_value();
    })) << client->output();
    EXPECT_EQ(bounds->width, row.width);
    EXPECT_EQ(bounds->height, row.height);
    EXPECT_TRUE(closed(x, *client));
  }
}

TEST(WindowSizeEndToEnd, TheStoredSizeOpensBetweenTheMinimumAndTheScreen) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  auto x = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(x) << x.error();
  const OpenRow rows[] = {{"[0,0]", 426, 240},
                          {"[100,4000]", 426, 800},
                          {"[4294967295,4294967295]", 1280, 800},
                          {"[700,500]", 700, 500}};
  expect_opened_sizes(*x, rows);
}

// At a content scale of 2 the window system doubles the stored (logical) size: the doubled size is
// what must fit the screen.
TEST(WindowSizeEndToEnd, AtTwiceTheContentScaleTheWindowStillFitsTheScreen) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  auto x = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(x) << x.error();
  ASSERT_TRUE(set_x_resources(x->display(), dpi(192)));
  const OpenRow rows[] = {{"[4294967295,4294967295]", 1280, 800},
                          {"[700,500]", 1280, 800},
                          {"[500,300]", 1000, 600},
                          {"[0,0]", 852, 480}};
  expect_opened_sizes(*x, rows);
}

// F11 into full screen, the full-screen size left to settle (a settled size is saved), and out
// of the program; the next start opens in full screen, and F11 leaves it for the windowed size.
TEST(WindowSizeEndToEnd, FullScreenKeepsTheWindowedSize) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  auto x = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(x) << x.error();
  const fs::path config = settings_folder();
  const fs::path shots = e2e::empty_directory("e2e-full-screen-screens");
  struct Row {
    int dpi;
    nlohmann::json stored;  // logical pixels
    float width, height;    // the windowed window on the screen
  };
  const Row rows[] = {{96, {700, 500}, 700, 500}, {192, {500, 300}, 1000, 600}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dpi);
    ASSERT_TRUE(set_x_resources(x->display(), dpi(row.dpi)));
    store(config, row.stored.dump(), false);
    auto toggle = [&]() -> ::testing::AssertionResult {
      // Once the page is drawn, a click on its blank corner takes the keys from the focused
      // text field.
      const auto drawn = e2e::wait_for_text(*x, shots, "page", "Account", 30s);
      if (!drawn) return ::testing::AssertionFailure() << drawn.error();
      e2e::click(*x, {10, 10});
      e2e::key(*x, "F11");
      return ::testing::AssertionSuccess();
    };

    auto client = e2e::start_client(*x, VANTORRA_E2E_CLIENT, config.parent_path().parent_path());
    ASSERT_TRUE(client) << client.error();
    ASSERT_TRUE(sized(*x, row.width, row.height)) << client->output();
    ASSERT_TRUE(toggle());
    ASSERT_TRUE(sized(*x, 1280, 800)) << client->output();
    std::this_thread::sleep_for(ui::kResizeSettleTime + 1s);
    ASSERT_TRUE(closed(*x, *client));
    EXPECT_EQ(stored(config),
              (nlohmann::json{
                  {"window_size", row.stored}, {"fullscreen", true}, {"logged_in_at", nullptr}}));

    client = e2e::start_client(*x, VANTORRA_E2E_CLIENT, config.parent_path().parent_path());
    ASSERT_TRUE(client) << client.error();
    ASSERT_TRUE(sized(*x, 1280, 800)) << client->output();
    ASSERT_TRUE(toggle());
    EXPECT_TRUE(sized(*x, row.width, row.height)) << client->output();
    ASSERT_TRUE(closed(*x, *client));
    EXPECT_EQ(stored(config),
              (nlohmann::json{
                  {"window_size", row.stored}, {"fullscreen", false}, {"logged_in_at", nullptr}}));
  }
}

}  // namespace
