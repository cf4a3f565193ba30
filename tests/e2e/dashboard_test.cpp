// The whole program as a user meets it: a fresh HOME and keyring, sign-in with the demo account
// and its one-time code, the starting dashboard filling with live data from the local service,
// edits made with the mouse and the keyboard (a split, a new pane set up in the configuration
// panel), another board shown and the first one again, the window closed, the program started
// again on the same dashboard.
// Where to click comes from a headless twin of the screen (screen_twin.hpp); what happened is read
// back from the screen and from the service's saved settings.
#include "data/dashboard/dashboard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "data/dashboard/starting_dashboard.hpp"
#include "data/market.hpp"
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
using M = dashboard::DashboardMessage;

using e2e::kTitle;
// A market of the service that the starting board does not show.
constexpr data::MarketId kOtherMarket{65};

using Kind = visualization::ModuleKind;

template <class Variant>
bool is(const M& message) {
  return std::holds_alternative<Variant>(message.value);
}

// The request targets of the stream handshakes the service answered.
std::vector<std::string> stream_targets(const test_support::SimProcess& sim) {
  std::vector<std::string> targets;
  const auto list = nlohmann::json::parse(sim.get("/_sim/requests").body, nullptr, false);
  if (!list.is_array()) return targets;
  for (const auto& request : list) {
    const std::string target = request.value("target", "");
    if (target.starts_with("/connect")) targets.push_back(target);
  }
  return targets;
}

// A dashboard as the user sees it: every start makes fresh board ids.
nlohmann::json without_ids(dashboard::Dashboard d) {
  d.boards.selected.id = {};
  for (auto* list : {&d.boards.previous, &d.boards.next})
    for (auto& board : *list) board.id = {};
  return d.serialize();
}

// The word of a pane title that OCR reads reliably: the market's instrument ("exa BTCUSD, 1D"
// gives "BTCUSD") or, for titles without a market, the title's last word.
std::string title_word(const std::string& title) {
  const std::string head = title.substr(0, title.find(','));
  return head.substr(head.rfind(' ') + 1);
}

// The demo account's dashboard as the service keeps it (none before the first save).
std::optional<dashboard::Dashboard> saved_dashboard(const fs::path& settings_file) {
  auto document = nlohmann::json::parse(e2e::read_file(settings_file), nullptr, false);
  if (document.is_discarded() || !document.contains("demo")) return std::nullopt;
  auto read = dashboard::Dashboard::deserialize(document["demo"]["dashboard"].dump());
  if (!read || !*read) return std::nullopt;
  return std::move(**read);
}

std::size_t digits(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), ::isdigit));
}

class DashboardEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { shots = e2e::empty_directory("e2e-dashboard-screens"); }

  // Waits until the text of one rectangle of the screen holds `word`; the OCR text on failure.
  ::testing::AssertionResult shows_in(const test_support::Xvfb& x, const std::string& name,
                                      ui::Rectangle region, const std::string& word,
                                      std::chrono::seconds limit = 10s) {
    const auto shown = e2e::wait_for_region_text(x, shots, name, region, word, limit);
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown.error();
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
  const auto window = e2e::sign_in(*x, sim, shots, kTitle);
  ASSERT_TRUE(window) << window.error() << client->output();

  // The starting dashboard, and the live data in its chart and its tables.
  auto loaded = e2e::wait_for_text(*x, shots, "dashboard", "Sample Board", 30s);
  ASSERT_TRUE(loaded) << loaded.error() << client->output();
  const data::Catalogue catalogue = e2e::service_catalogue(sim);
  ASSERT_TRUE(catalogue.contains(kOtherMarket));
  e2e::ScreenTwin twin(dashboard::starting_dashboard(std::nullopt), *window, catalogue);
  const auto panes = twin.panes();
  const auto chart = twin.pane(Kind::Chart);
  const auto book = twin.pane(Kind::OrderBook);
  ASSERT_TRUE(chart && book);
  std::size_t candle_pixels = 0, book_digits = 0;
  // Each look takes a screenshot and an OCR pass, seconds on a busy machine.
  EXPECT_TRUE(test_support::eventually(
      60s,
      [&] {
        candle_pixels = e2e::coloured_pixels(*x, chart->bounds);
        book_digits = digits(e2e::region_text(*x, shots, "order-book", book->bounds));
        return candle_pixels > e2e::kCandlePixels && book_digits > 100;
      }))
      << candle_pixels << " candle pixels, " << book_digits << " digits in the order book";
  // The live data came over a stream opened at the service's one stream address.
  const auto targets = stream_targets(sim);
  EXPECT_FALSE(targets.empty());
  for (const std::string& target : targets) EXPECT_EQ(target, "/connect?format=protobuf");

  // Waits until the service holds what the twin shows (boards, panes and settings); the edits
  // reach it a second after the last one.
  auto saved_as = [&](const dashboard::DashboardScreen& screen) -> ::testing::AssertionResult {
    const nlohmann::json wanted = without_ids(screen.to_dashboard());
    nlohmann::json held;
    if (test_support::eventually(15s, [&] {
          const auto saved = saved_dashboard(settings_file);
          held = saved ? without_ids(*saved) : nlohmann::json();
          return held == wanted;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "saved:\n"
                                         << held.dump() << "\nexpected:\n"
                                         << wanted.dump();
  };
  // Clicks a search field of the configuration panel once it shows (its placeholder holds
  // `placeholder`), types `query` and chooses the first match with Enter.
  auto search = [&](ui::Rectangle field, const std::string& placeholder, const std::string& query) {
    auto shown = shows_in(*x, "search", field, placeholder);
    if (!shown) return shown;
    e2e::click(*x, field.center());
    twin.click(field.center());
    e2e::type(*x, query);
    twin.type(query);
    e2e::key(*x, "Return");
    twin.key(ui::KeyCode::Enter);
    return shown;
  };
  // The titles of the twin's panes that the screen does not show.
  auto missing_titles = [&] {
    std::string missing;
    test_support::eventually(20s, [&] {
      missing.clear();
      const auto panes = twin.panes();
      std::vector<ui::Rectangle> bars;
      for (const auto& pane : panes) bars.push_back(pane.title_bar_bounds);
      const auto read = e2e::regions_text(*x, shots, "titles", bars);
      for (std::size_t i = 0; i < panes.size(); ++i)
        if (read[i].find(title_word(panes[i].title)) == std::string::npos)
          missing += panes[i].title + " (read \"" + read[i] + "\"); ";
      return missing.empty();
    });
    return missing;
  };

  // Split the chart pane with its title bar's button; the board is saved a second later.
  auto split = twin.find(is<M::Split>, chart->bounds);
  ASSERT_TRUE(split);
  // Pane operations act on the focused pane: a click in the chart's body focuses it.
  const ui::Point body = chart->bounds.center();
  e2e::click(*x, body);
  twin.click(body);
  ASSERT_TRUE(e2e::hover(*x, split->at, 10s));
  e2e::click(*x, split->at);
  twin.send(split->message);
  ASSERT_EQ(twin.panes().size(), panes.size() + 1);
  ASSERT_TRUE(saved_as(twin.screen()));

  // The new pane's configuration, opened with its title bar's button: the module and the market
  // chosen by typing in the panel's searches, then the ticker's spread switched off.
  const auto fresh = twin.pane(Kind::Empty);
  ASSERT_TRUE(fresh);
  auto configure = twin.find(is<M::Configure>, fresh->bounds);
  ASSERT_TRUE(configure);
  ASSERT_TRUE(e2e::hover(*x, configure->at, 10s));
  e2e::click(*x, configure->at);
  twin.click(configure->at);
  ASSERT_TRUE(twin.screen().loaded->mode.is<dashboard::ScreenMode::Configure>());
  const data::Market& market = catalogue.at(kOtherMarket);
  ASSERT_TRUE(search(twin.widgets("search_input").at(0).bounds, "Choose", "Ticker"));
  ASSERT_EQ(twin.widgets("search_input").size(), 2u);  // the market search joined it
  ASSERT_TRUE(search(twin.widgets("search_input").at(1).bounds, "Search", market.fmt()));
  ASSERT_TRUE(twin.pane(Kind::Ticker) && twin.pane(Kind::Ticker)->title == market.fmt())
      << "the search did not choose " << market.fmt();
  std::optional<e2e::ScreenTwin::Widget> spread;
  for (const auto& box : twin.widgets("checkbox"))
    if (box.text == "Spread") spread = box;
  ASSERT_TRUE(spread);
  ASSERT_TRUE(shows_in(*x, "spread-option", spread->bounds, "Spread"));
  e2e::keep_screen(*x, shots, "configuration-panel");
  e2e::click(*x, spread->bounds.center());
  twin.click(spread->bounds.center());
  const auto done = twin.button("Done");
  ASSERT_TRUE(done);
  e2e::click(*x, *done);
  twin.click(*done);
  ASSERT_TRUE(twin.screen().loaded->mode.is<dashboard::ScreenMode::Normal>());
  ASSERT_TRUE(saved_as(twin.screen()));
  // The panel has closed and the grid has its width back.
  const auto ticker = twin.pane(Kind::Ticker);
  EXPECT_TRUE(shows_in(*x, "ticker-title", ticker->title_bar_bounds, title_word(ticker->title)));
  EXPECT_TRUE(test_support::eventually(
      10s, [&] { return digits(e2e::region_text(*x, shots, "ticker", ticker->bounds)) >= 4; }));

  // Another board chosen in the board bar shows its own panes; choosing the first one again
  // brings back the edited board.
  for (const std::string board : {"Watchlist", "Sample Board"}) {
    SCOPED_TRACE(board);
    const auto boards = twin.widgets("pick_list").at(0);
    e2e::click(*x, boards.bounds.center());
    twin.click(boards.bounds.center());
    const auto row = twin.list_row(board);
    ASSERT_TRUE(row);
    ASSERT_TRUE(shows_in(*x, "board-list", *row, board));
    e2e::click(*x, row->center());
    twin.click(row->center());
    ASSERT_EQ(twin.screen().loaded->board.name, board);
    EXPECT_TRUE(shows_in(*x, "board-bar", boards.bounds, board));
    EXPECT_EQ(missing_titles(), "");
    e2e::keep_screen(*x, shots, board);
    ASSERT_TRUE(saved_as(twin.screen()));
  }

  // Ctrl+D typed while naming a copy of the board is the name field's: no pane closes, in the
  // copy or in the board it was made from.
  const std::size_t pane_count = twin.panes().size();
  const auto save_as = twin.button("Save as...");
  ASSERT_TRUE(save_as);
  e2e::click(*x, *save_as);
  twin.click(*save_as);
  ASSERT_TRUE(std::holds_alternative<dashboard::BoardEditor::Naming>(
      twin.screen().loaded->board_editor.state));
  e2e::key(*x, "ctrl+d");
  twin.key(ui::KeyCode::D, {.control = true});
  e2e::key(*x, "Return");
  twin.key(ui::KeyCode::Enter);
  EXPECT_EQ(twin.screen().loaded->board.name, "Sample Board (2)");
  EXPECT_EQ(twin.panes().size(), pane_count);
  ASSERT_TRUE(saved_as(twin.screen()));
  e2e::keep_screen(*x, shots, "named-copy");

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
  loaded = e2e::wait_for_text(*x, shots, "restarted", "Sample Board", 30s);
  ASSERT_TRUE(loaded) << loaded.error() << again->output();
  EXPECT_EQ(missing_titles(), "");
  EXPECT_EQ(saved_dashboard(settings_file), at_close);  // loading saved nothing new
  request_close(x->display(), kTitle);
  status = again->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

}  // namespace
