// The program in its smallest window, 426 x 240, as a user meets it there: a refused sign-in says
// so where it can be read, and the configuration panel's market search lists its markets inside
// the window. Where the panel's fields and the list's rows are comes from a headless twin of the
// screen (screen_twin.hpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/dashboard/starting_dashboard.hpp"
#include "data/market.hpp"
#include "src/screen/dashboard/search.hpp"
#include "tests/e2e/desktop.hpp"
#include "tests/e2e/screen_twin.hpp"
#include "tests/support/eventually.hpp"
#include "tests/support/keyring_session.hpp"
#include "tests/support/sim_process.hpp"
#include "tests/support/xvfb.hpp"
#include "tests/ui/x11_close.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using e2e::kTitle;

constexpr float kSmallestWidth = 426, kSmallestHeight = 240;

// What the program reads at its start: the window's size, and whether the user signed in
// before (then the sign-in form comes first, else the create-account page).
void store_start_settings(const fs::path& config, const std::string& window_size, bool returning) {
  std::ofstream(config / "settings.json")
      << R"({"window_size":)" << window_size << R"(,"fullscreen":false)"
      << (returning ? R"(,"logged_in_at":1})" : "}");
}

::testing::AssertionResult closed_well(const test_support::Xvfb& x, e2e::Client& client) {
  request_close(x.display(), kTitle);
  auto status = client.child.wait_until(std::chrono::steady_clock::now() + 20s);
  if (status && status->success()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the program did not end well\n" << client.output();
}

TEST(SmallWindowEndToEnd, ARefusedSignInAndTheMarketSearchShowInTheSmallestWindow) {
  const fs::path shots = e2e::empty_directory("e2e-small-window-screens");
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  const fs::path home = std::getenv("HOME");
  const fs::path config = home / ".config" / "vantorra";
  fs::create_directories(config);
  test_support::SimProcess sim({"--port", VANTORRA_E2E_SIM_PORT});
  auto x = test_support::Xvfb::start(1280, 800);
  ASSERT_TRUE(x) << x.error();

  {
    SCOPED_TRACE("a refused sign-in");
    store_start_settings(config, "[426,240]", true);
    auto client = e2e::start_client(*x, VANTORRA_E2E_CLIENT, home);
    ASSERT_TRUE(client) << client.error();
    // The user name field, 20 below the form's title ("Sign in with your Vantorra account") and
    // 44 high, takes the click and the keys.
    std::optional<ui::Point> field;
    ASSERT_TRUE(test_support::eventually(30s, [&] {
      for (const auto& word : e2e::screen_words(*x, shots, "sign-in"))
        if (word.text == "account") field = ui::Point{word.bounds.x, word.bounds.bottom() + 42};
      return field.has_value();
    })) << client->output();
    const auto window = e2e::window_bounds(*x, kTitle);
    ASSERT_TRUE(window);
    ASSERT_EQ(window->width, kSmallestWidth);
    ASSERT_EQ(window->height, kSmallestHeight);
    e2e::click(*x, *field);
    e2e::type(*x, sim.username());
    e2e::key(*x, "Tab");
    e2e::type(*x, "not-the-password");
    e2e::key(*x, "Return");
    const auto refused = e2e::wait_for_region_text(*x, shots, "refused", *window, "incorrect", 30s);
    EXPECT_TRUE(refused) << refused.error() << client->output();
    ASSERT_TRUE(closed_well(*x, *client));
  }

  {
    SCOPED_TRACE("the market search");
    // Signed in in a larger window, which the user then makes as small as it goes.
    store_start_settings(config, "[1024,768]", false);
    auto client = e2e::start_client(*x, VANTORRA_E2E_CLIENT, home);
    ASSERT_TRUE(client) << client.error();
    ASSERT_TRUE(e2e::sign_in(*x, sim, shots, kTitle)) << client->output();
    const auto loaded = e2e::wait_for_text(*x, shots, "dashboard", "Sample Board", 30s);
    ASSERT_TRUE(loaded) << loaded.error() << client->output();
    e2e::run(*x, {"xdotool", "search", "--name", std::string("^") + kTitle + "$", "windowsize",
                  "426", "240"});
    std::optional<ui::Rectangle> window;
    ASSERT_TRUE(test_support::eventually(30s, [&] {
      window = e2e::window_bounds(*x, kTitle);
      return window && window->width == kSmallestWidth && window->height == kSmallestHeight;
    }));
    const data::Catalogue catalogue = e2e::service_catalogue(sim);
    ASSERT_FALSE(catalogue.empty());
    e2e::ScreenTwin twin(dashboard::starting_dashboard(std::nullopt), *window, catalogue);

    // Ctrl+E opens the panel on the focused pane; a click on the market search opens its list.
    e2e::key(*x, "ctrl+e");
    twin.key(ui::KeyCode::E, {.control = true});
    const auto fields = twin.widgets("search_input");
    ASSERT_EQ(fields.size(), 2u);  // the module type's, then the market's
    const ui::Point at{fields[1].bounds.center().x, fields[1].bounds.y + 5};  // its top shows
    // The panel shows once the module type's field reads the pane's type.
    const std::string type = fields[0].text.substr(fields[0].text.rfind(' ') + 1);
    ASSERT_TRUE(e2e::wait_for_region_text(*x, shots, "panel", fields[0].bounds, type, 20s));
    e2e::click(*x, at);
    twin.click(at);
    // The first markets of the list, each in a row of its own inside the window.
    const auto index = dashboard::index_markets(catalogue);
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string& label = index->label(i);
      SCOPED_TRACE(label);
      const auto row = twin.list_row(label);
      ASSERT_TRUE(row);
      EXPECT_TRUE(ui::test::lies_within(*row, *window));
      const std::string word = label.substr(label.rfind(' ') + 1);
      const auto shown = e2e::wait_for_region_text(*x, shots, "market-list", *row, word, 20s);
      EXPECT_TRUE(shown) << shown.error();
    }
    e2e::keep_screen(*x, shots, "market-list");
    ASSERT_TRUE(closed_well(*x, *client));
  }
}

}  // namespace
