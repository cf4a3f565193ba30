#pragma once
// The signed-in screen on a manual clock, loaded from a chosen dashboard, with the links it opens
// recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/screen/dashboard/screen.hpp"
#include "tests/dashboard/board_fixture.hpp"
#include "tests/dashboard/recording_effects.hpp"

namespace dashboard::testing {

using namespace std::chrono_literals;
using M = DashboardMessage;

// A screen on a manual clock, loaded from a dashboard whose selected board is `board`.
struct Fixture {
  std::shared_ptr<RecordingEffects> effects = std::make_shared<RecordingEffects>();
  ui::Instant& now = effects->clock;
  std::vector<std::string>& opened = effects->opened;
  data::ClientIdentity identity;
  DashboardScreen screen{effects};

  Dashboard saved(double scale = 1.0, std::uint16_t rate = 5) const {
    Dashboard d;
    d.boards.previous = {Board{Uuid{}, "Before", leaf(summary_on(1))}};
    d.boards.selected = three_pane_board();
    d.scale_factor = scale;
    d.update_rate = rate;
    d.time_zone = TimeZone::Utc;
    return d;
  }
  DashboardScreen::Update send(M message) { return screen.update(identity, std::move(message)); }
  void load(Dashboard d) {
    send(M{M::Loaded{LoadedDashboard{nullptr, {}, std::move(d), now}}});
    ASSERT_TRUE(screen.loaded);
  }
  // Loads a dashboard whose selected board holds `content`.
  void load_board(Content content) {
    Dashboard d = saved();
    d.boards.selected.content = std::move(content);
    load(std::move(d));
  }
  // Sends `message` a second later; whether it stamped, and whether it sent a subscription set.
  struct Effect {
    bool stamped;
    bool subscribed;
    bool operator==(const Effect&) const = default;
  };
  Effect send_later(M message) {
    now += 1s;
    auto out = send(std::move(message));
    return {screen.changed_at == now, !out.command.empty()};
  }
  ActiveBoard& board() { return screen.loaded->board; }
  // The saved modules of the board's panes in layout order.
  std::vector<Module> modules() {
    std::vector<Module> out;
    collect(board().into_board().content, out);
    return out;
  }
  static void collect(const Content& content, std::vector<Module>& out) {
    if (const auto* m = std::get_if<Content::Module>(&content.value)) {
      out.push_back(m->module);
      return;
    }
    const auto& s = std::get<Content::Split>(content.value);
    collect(*s.a, out);
    collect(*s.b, out);
  }
  // The panes in layout order.
  std::vector<ui::pane_grid::Pane> panes() const {
    std::vector<ui::pane_grid::Pane> out;
    screen.loaded->board.grid.layout().panes(out);
    return out;
  }
  void edit() { send(M{M::ResetScale{}}); }
  bool tick_saves(ui::Instant at) {
    const bool before = screen.saving;
    send(M{M::Tick{at}});
    return !before && screen.saving;
  }
};

}  // namespace dashboard::testing
