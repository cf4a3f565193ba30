// The signed-in program while the local service misbehaves: one run, the service's fault switches
// flipped one after another. Under each the program stays up, the window keeps drawing and takes
// an edit; once the fault is cleared the edit reaches the service (saves are retried), the stream
// is back and live data moves the panes again. The saved board also holds a module of a newer
// version, which every save must write back untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "data/dashboard/dashboard.hpp"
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
using namespace dashboard;
using M = DashboardMessage;
using Kind = visualization::ModuleKind;

using e2e::kTitle;
constexpr const char* kBoardName = "Faults";
// Markets of the service's default universe.
constexpr MarketId kFirst{87}, kSecond{65}, kThird{25};

const nlohmann::json& newer_module() {
  static const nlohmann::json module{
      {"Heatmap", {{"market", 87}, {"palette", "magma"}, {"depth", {{"levels", 40}}}}}};
  return module;
}

// Chart and order book of one market on the left; trades of a second, the newer version's
// module and a summary of a third on the right.
Dashboard seeded() {
  const Content left = split(
      Axis::Horizontal, 0.6f, leaf(Module{Module::Chart{.market = kFirst}}),
      leaf(Module{Module::OrderBook{
          .market = kFirst, .grouping = std::nullopt, .orientation = Orientation::Horizontal}}));
  const Content right =
      split(Axis::Horizontal, 0.4f, leaf(Module{Module::TimeSales{.market = kSecond}}),
            split(Axis::Horizontal, 0.5f, leaf(Module{Module::Unknown{newer_module()}}),
                  leaf(Module{Module::Summary{kThird}})));
  Dashboard d;
  d.boards.selected = Board{Uuid::new_v4(), kBoardName, split(Axis::Vertical, 0.6f, left, right)};
  return d;
}

// How often `value` occurs in `document`, at any depth.
std::size_t occurrences(const nlohmann::json& document, const nlohmann::json& value) {
  if (document == value) return 1;
  std::size_t n = 0;
  if (document.is_structured())
    for (const auto& child : document) n += occurrences(child, value);
  return n;
}

// How many of the service's recorded requests `matches` picks.
template <class Matches>
std::size_t requests(const test_support::SimProcess& sim, Matches&& matches) {
  auto list = nlohmann::json::parse(sim.get("/_sim/requests").body, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return 0;
  return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), matches));
}

std::int64_t injected_frames(const test_support::SimProcess& sim) {
  auto stats = nlohmann::json::parse(sim.get("/_sim/stream-stats").body, nullptr, false);
  return stats.is_discarded() ? 0 : stats.value("injected_frames", std::int64_t{0});
}

// The pixels of a rectangle of the screen.
std::vector<unsigned char> pixels(const test_support::Image& shot, ui::Rectangle r) {
  std::vector<unsigned char> out;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height) && y < shot.height; ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width) && x < shot.width; ++x)
      for (int c = 0; c < 3; ++c)
        out.push_back(shot.rgb[(static_cast<std::size_t>(y) * shot.width + x) * 3 + c]);
  return out;
}

// An edit made while a fault is on: a split of a pane, or the market of the trades pane pasted onto
// a pane (a pair the stream client has to fetch a snapshot for).
enum class Edit { Split, PasteMarkets };

// What the service had counted when a row started (its counts outlive resets).
struct RowStart {
  std::int64_t injected_frames = 0;
};

struct FaultRow {
  const char* name;
  std::string faults;  // POST /_sim/faults
  bool cut_streams;    // open stream connections end, so the next one meets the faults
  Edit edit;
  Kind pane;  // the pane the edit acts on
  // What the service must have seen before the fault is cleared, since the row started.
  std::function<::testing::AssertionResult(const test_support::SimProcess&, const RowStart&)> seen;
  // A word of the placeholder the edited pane shows meanwhile, if any.
  const char* placeholder = nullptr;
};

::testing::AssertionResult reconnected(const test_support::SimProcess& sim, const RowStart& = {}) {
  const auto grants = requests(sim, [](const nlohmann::json& r) {
    return r["target"].get<std::string>().starts_with("/internal/stream/auth");
  });
  if (grants > 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no new stream access grant";
}

// Two saves at least, the second one a retry of the failed first.
::testing::AssertionResult retried_save(const test_support::SimProcess& sim) {
  const auto saves = requests(sim, [](const nlohmann::json& r) {
    return r["method"] == "POST" && r["target"].get<std::string>().starts_with("/user/settings");
  });
  if (saves >= 2) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << saves << " saves";
}

// A snapshot request for `market` (and a retried save).
auto snapshot_and_retried_save(MarketId market) {
  return
      [market](const test_support::SimProcess& sim, const RowStart&) -> ::testing::AssertionResult {
        const std::string prefix = "/v2/markets/" + std::to_string(market.value) + "/";
        const auto snapshots = requests(sim, [&](const nlohmann::json& r) {
          return r["target"].get<std::string>().starts_with(prefix);
        });
        if (snapshots == 0) return ::testing::AssertionFailure() << "no snapshot request";
        return retried_save(sim);
      };
}

TEST(FaultsEndToEnd, EveryFaultLeavesTheScreenUsableAndLosesNoEdit) {
  const fs::path shots = e2e::empty_directory("e2e-faults-screens");
  START_KEYRING_SESSION(keyring, test_support::KeyringSession::Service::Keyring);
  const Dashboard start = seeded();
  auto desktop = e2e::start_desktop({.board = start});
  ASSERT_TRUE(desktop) << desktop.error();
  const test_support::SimProcess& sim = *desktop->sim;
  const test_support::Xvfb* x = &desktop->x;
  e2e::Client* client = &desktop->client;
  auto alive = [&] { return !client->child.wait_until(std::chrono::steady_clock::now()); };

  const auto window = e2e::sign_in_to_board(*desktop, shots, kBoardName);
  ASSERT_TRUE(window) << window.error();

  e2e::ScreenTwin twin(start, *window);
  auto pane = [&](Kind kind) {
    const auto p = twin.pane(kind);
    EXPECT_TRUE(p) << "no pane of kind " << static_cast<int>(kind);
    return p.value_or(e2e::ScreenTwin::Pane{});
  };
  const auto chart = pane(Kind::Chart);
  ASSERT_TRUE(test_support::eventually(30s, [&] {
    return e2e::coloured_pixels(*x, chart.bounds) > e2e::kCandlePixels;
  })) << "no candles drawn";

  // A click in a pane's body focuses it, on the screen and in the twin.
  auto focus = [&](Kind kind) {
    const auto p = pane(kind);
    const ui::Point body{p.bounds.x + p.bounds.width / 2, p.bounds.y + p.bounds.height * 0.75f};
    e2e::click(*x, body);
    twin.click(body);
  };
  const std::string deep(4000, '[');
  const FaultRow rows[] = {
      {"stream dropped", "{}", true, Edit::Split, Kind::Summary, reconnected},
      // Silence, heartbeats included: the program gives up on the connection and opens another.
      {"stream stalled", R"({"stream":{"silent":true}})", false, Edit::Split, Kind::TimeSales,
       reconnected},
      {"malformed frames", R"({"stream":{"malformed":"garbage","malformed_after":5}})", true,
       Edit::Split, Kind::Chart,
       [](const test_support::SimProcess& s, const RowStart& start) {
         if (injected_frames(s) > start.injected_frames) return reconnected(s);
         return ::testing::AssertionFailure() << "no malformed frame sent";
       }},
      {"5xx on snapshots and saves",
       R"({"routes":[{"path":"/v2/markets/*","status":503},
                     {"path":"/user/settings","method":"POST","status":500}]})",
       false, Edit::PasteMarkets, Kind::Chart, snapshot_and_retried_save(kSecond), "unexpected"},
      {"hostile replies",
       nlohmann::json{{"routes",
                       {{{"path", "/v2/markets/*"}, {"status", 200}, {"body", deep}},
                        {{"path", "/user/settings"}, {"method", "POST"}, {"redirect_hops", 11}}}}}
           .dump(),
       false, Edit::PasteMarkets, Kind::OrderBook, snapshot_and_retried_save(kSecond)},
  };
  for (const FaultRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string step(row.name);
    const RowStart start{injected_frames(sim)};
    sim.reset();
    sim.set_faults(row.faults);
    if (row.cut_streams) {
      ASSERT_EQ(sim.post("/_sim/drop-streams", "").status, 200);
    }

    const auto before = twin.panes();
    if (row.edit == Edit::Split) {
      focus(row.pane);
      e2e::key(*x, "ctrl+h");
      twin.key(ui::KeyCode::H, {.control = true});
    } else {
      // The trades pane's market goes onto the pane.
      focus(Kind::TimeSales);
      e2e::key(*x, "ctrl+c");
      twin.key(ui::KeyCode::C, {.control = true});
      focus(row.pane);
      e2e::key(*x, "ctrl+shift+v");
      twin.key(ui::KeyCode::V, {.shift = true, .control = true});
    }
    // The whole screen after the edit, for whoever reads a failure.
    e2e::keep_screen(*x, shots, step + "-edited");
    // The edit shows while the fault is on.
    if (row.edit == Edit::Split) {
      const auto after = twin.panes();
      ASSERT_EQ(after.size(), before.size() + 1);
      // The new pane: one without a module where no pane was before.
      const auto added = std::find_if(after.begin(), after.end(), [&](const auto& p) {
        return p.title == "New Module" &&
               std::none_of(before.begin(), before.end(),
                            [&](const auto& b) { return b.bounds == p.bounds; });
      });
      ASSERT_NE(added, after.end());
      const auto title = e2e::wait_for_region_text(*x, shots, step + "-new-pane",
                                                   added->title_bar_bounds, "Module", 10s);
      EXPECT_TRUE(title) << "the new pane's title is not drawn: " << title.error();
    }
    EXPECT_TRUE(test_support::eventually(30s, [&] { return bool(row.seen(sim, start)); }))
        << row.seen(sim, start).message();
    ASSERT_TRUE(alive()) << client->output();
    const auto newer = pane(Kind::Unknown);
    EXPECT_NE(e2e::region_text(*x, shots, step, newer.title_bar_bounds).find("Unsupported"),
              std::string::npos);
    if (row.placeholder) {
      const auto shown = e2e::wait_for_region_text(*x, shots, step + "-placeholder",
                                                   pane(row.pane).bounds, row.placeholder, 10s);
      EXPECT_TRUE(shown) << shown.error();
    }

    // Cleared: the edit arrives, the newer module untouched, and the panes move again.
    sim.reset();
    std::optional<Dashboard> saved;
    EXPECT_TRUE(test_support::eventually(15s, [&] {
      saved = e2e::service_board(sim);
      return saved &&
             saved->boards.selected.content == twin.screen().to_dashboard().boards.selected.content;
    })) << sim.get("/_sim/settings").body;
    const auto document = nlohmann::json::parse(sim.get("/_sim/settings").body, nullptr, false);
    EXPECT_EQ(occurrences(document, newer_module()), 1u) << document.dump();
    const ui::Rectangle book = pane(Kind::OrderBook).bounds;
    std::optional<std::vector<unsigned char>> first;
    EXPECT_TRUE(test_support::eventually(15s, [&] {
      const auto shot = test_support::screenshot(*x);
      if (!shot) return false;
      auto now = pixels(*shot, book);
      if (!first) {
        first = std::move(now);
        return false;
      }
      return now != *first;
    })) << "the order book stands still";
  }

  request_close(x->display(), kTitle);
  const auto status = client->child.wait_until(std::chrono::steady_clock::now() + 20s);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->success());
}

}  // namespace
