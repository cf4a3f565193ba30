// The whole program as a user meets it: a fresh HOME and keyring, sign-in with the demo account
// and its one-time code, the starting dashboard filling with live data from the local service,
// edits made with the mouse, the window closed, the program started again on the same dashboard.
// Where to click comes from a headless twin of the screen (screen_twin.hpp); what happened is read
// back from the screen and from the service's saved settings.
#include "data/dashboard/dashboard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "data/dashboard/starting_dashboard.hpp"
#include "tests/e2e/desktop.hpp"
#include "tests/e2e/screen_twin.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/screenshot.hpp"
#include "tests/support/sim_process.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using M = dashboard::DashboardMessage;

constexpr const char* kTitle = "Vantorra";

// The demo account's dashboard as the service keeps it (none before the first save).
std::optional<dashboard::Dashboard> saved_dashboard(const fs::path& settings_file) {
  auto document = nlohmann::json::parse(e2e::read_file(settings_file), nullptr, false);
  if (document.is_discarded() || !document.contains("demo")) return std::nullopt;
  auto read = dashboard::Dashboard::deserialize(document["demo"]["dashboard"].dump());
  if (!read || !*read) return std::nullopt;
  return std::move(**read);
}

// Candle and trade colours: strongly green or strongly red pixels.
bool coloured(unsigned char r, unsigned char g, unsigned char b) {
  return (g > 110 && g > r + 50 && g > b + 20) || (r > 150 && r > g + 60 && r > b + 40);
}

std::size_t digits(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), ::isdigit));
}

class DashboardEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    shots = fs::current_path() / "e2e-dashboard-screens";
    fs::remove_all(shots);
    fs::create_directories(shots);
  }

  // Waits until the screen's text holds `word`; the OCR text on failure.
  ::testing::AssertionResult shows(const test_support::Xvfb& x, const std::string& name,
                                   const std::string& word, std::chrono::seconds limit = 30s) {
    std::string text;
    if (test_support::eventually(limit, [&] {
          text = e2e::screen_text(x, shots, name);
          return text.find(word) != std::string::npos;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << word << "\" in:\n" << text;
  }

  fs::path shots;
};

TEST_F(DashboardEndToEnd, TheStartingBoardFillsAndEditsSurviveARestart) {
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  const fs::path home = std::getenv("HOME");
  const fs::path settings_file = home / "service-settings.json";
  test_support::SimProcess sim(
      {"--port", VANTORRA_E2E_SIM_PORT, "--settings-file", settings_file.string()});
  auto x = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(x) << x.error();
  auto client = e2e::start_client(*x, VANTORRA_E2E_CLIENT, home);
  ASSERT_TRUE(client) << client.error();

  // A first start offers to create an account; its "Sign in" leads to the sign-in form.
  std::optional<ui::Point> sign_in_button;
  ASSERT_TRUE(test_support::eventually(30s, [&] {
    const auto words = e2e::screen_words(*x, shots, "create-account");
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
      if (words[i].text == "Sign" && words[i + 1].text == "in")
        sign_in_button = words[i].bounds.center();
    return sign_in_button.has_value();
  })) << client->output();
  e2e::click(*x, *sign_in_button);
  ASSERT_TRUE(shows(*x, "sign-in", "Sign in with your Vantorra"));
  const auto window = e2e::window_bounds(*x, kTitle);
  ASSERT_TRUE(window);
  // A click gives the window the keyboard and the user name field, just above the middle of the
  // window, the focus.
  e2e::click(*x, {window->x + window->width / 2, window->y + window->height / 2 - 20});
  e2e::type(*x, sim.username());
  e2e::key(*x, "Tab");
  e2e::type(*x, sim.password());
  e2e::key(*x, "Return");
  ASSERT_TRUE(shows(*x, "code", "code"));
  e2e::type(*x, sim.current_code());
  e2e::key(*x, "Return");

  // The starting dashboard, and the live data in its chart and its tables.
  ASSERT_TRUE(shows(*x, "dashboard", "Sample Board")) << client->output();
  e2e::ScreenTwin twin(dashboard::starting_dashboard(std::nullopt), *window);
  const auto panes = twin.panes();
  // The twin has no market list, so its titles name the modules.
  auto pane_of = [&](const std::string& title) {
    for (const auto& p : panes)
      if (p.title == title) return p;
    ADD_FAILURE() << "no " << title << " pane on the starting board";
    return e2e::ScreenTwin::Pane{};
  };
  const auto chart = pane_of("Chart");
  const auto book = pane_of("Order Book");
  std::size_t candle_pixels = 0, book_digits = 0;
  EXPECT_TRUE(test_support::eventually(
      30s,
      [&] {
        const auto shot = test_support::screenshot(*x);
        if (!shot) return false;
        const ui::Rectangle& c = chart.bounds;
        candle_pixels =
            shot->count(coloured, static_cast<int>(c.x), static_cast<int>(c.y),
                        static_cast<int>(c.x + c.width), static_cast<int>(c.y + c.height));
        book_digits = digits(e2e::region_text(*x, shots, "order-book", book.bounds));
        return candle_pixels > 2000 && book_digits > 100;
      }))
      << candle_pixels << " candle pixels, " << book_digits << " digits in the order book";

  // Split the chart pane with its title bar's button; the board is saved a second later.
  auto split =
      twin.find([](const M& m) { return std::holds_alternative<M::Split>(m.value); }, chart.bounds);
  ASSERT_TRUE(split);
  // Pane operations act on the focused pane: a click in the chart's body focuses it.
  const ui::Point body{chart.bounds.x + chart.bounds.width / 2,
                       chart.bounds.y + chart.bounds.height / 2};
  e2e::click(*x, body);
  twin.click(body);
  e2e::move_to(*x, split->at);  // the controls show while the pointer is over the pane
  std::this_thread::sleep_for(200ms);
  e2e::click(*x, split->at);
  twin.send(split->message);
  ASSERT_EQ(twin.panes().size(), panes.size() + 1);
  std::optional<dashboard::Dashboard> saved;
  ASSERT_TRUE(test_support::eventually(15s, [&] {
    saved = saved_dashboard(settings_file);
    return saved && e2e::pane_count(saved->boards.selected) == panes.size() + 1;
  })) << e2e::read_file(settings_file);
  EXPECT_EQ(saved->boards.selected.content, twin.screen().to_dashboard().boards.selected.content);

  // Closing the window ends the program cleanly.
  request_close(x->display(), kTitle);
  auto status = client->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
  const auto at_close = saved_dashboard(settings_file);
  ASSERT_TRUE(at_close);

  // Started again: the stored session opens the same dashboard, pane for pane.
  auto again = e2e::start_client(*x, VANTORRA_E2E_CLIENT, home);
  ASSERT_TRUE(again) << again.error();
  ASSERT_TRUE(shows(*x, "restarted", "Sample Board")) << again->output();
  std::string missing;
  EXPECT_TRUE(test_support::eventually(
      10s,
      [&] {
        missing.clear();
        for (const auto& pane : twin.panes()) {
          // Every pane of the starting board shows a dollar market in its title; the one added by
          // the split is still empty.
          const std::string word = pane.title == "New Module" ? "Module" : "USD";
          if (e2e::region_text(*x, shots, "title", pane.title_bar_bounds).find(word) ==
              std::string::npos)
            missing += pane.title + "; ";
        }
        return missing.empty();
      }))
      << "titles not on the screen: " << missing;
  EXPECT_EQ(saved_dashboard(settings_file), at_close);  // loading saved nothing new
  request_close(x->display(), kTitle);
  status = again->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

}  // namespace
