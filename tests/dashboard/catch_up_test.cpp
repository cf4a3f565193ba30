// The charts of a board catch up with each stream batch instead of being built again; what they
// draw must not depend on it. Two screens read the same recorded stream of the local service's
// markets: one draws as the program does, the other builds every chart and summary afresh before
// each frame, and their display lists are compared line by line.
#include <gtest/gtest.h>

#include <array>

#include "src/screen/dashboard/screen.hpp"
#include "src/visualization/view_module.hpp"
#include "tests/dashboard/recording_effects.hpp"
#include "tests/support/recorded_stream.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"
#include "ui/user_interface.hpp"

namespace dashboard {
namespace {

using M = DashboardMessage;

constexpr std::uint16_t kBatchesPerSecond = Dashboard::kMaxUpdateRate;
constexpr ui::Size kWindow{1600, 900};
constexpr std::array<data::MarketId, 3> kMarkets{data::MarketId{87}, data::MarketId{579},
                                                 data::MarketId{247}};

template <class T>
Module on(data::MarketId market, T module = {}) {
  module.market = market;
  return Module{module};
}

// Every module that keeps what it derives from the stream, in the settings that draw the most:
// candles of two intervals, one logarithmic with Heikin-Ashi and rejection; tick charts with
// markers and either spread row; summaries.
Board charts_board() {
  Module::Chart minute;
  minute.interval = Interval::OneMinute;
  Module::Chart quarter;
  quarter.interval = Interval::FifteenMinute;
  quarter.scale_type = ScaleType::Logarithmic;
  quarter.heikin_ashi = true;
  quarter.reject_outliers = true;
  quarter.variant = ChartStyle::OpenHighLowClose;
  Module::TickChart basis_points;
  basis_points.spread_mode = SpreadMode::BasisPoints;
  const auto row = [](Module a, Module b, Module c, Module d) {
    return split(Axis::Vertical, 0.25f, leaf(std::move(a)),
                 split(Axis::Vertical, 1.0f / 3, leaf(std::move(b)),
                       split(Axis::Vertical, 0.5f, leaf(std::move(c)), leaf(std::move(d)))));
  };
  Content top = row(on(kMarkets[0], minute), on<Module::TickChart>(kMarkets[0]),
                    Module{Module::Summary{kMarkets[0]}}, on(kMarkets[1], quarter));
  Content bottom = row(on(kMarkets[1], basis_points), Module{Module::Summary{kMarkets[1]}},
                       on(kMarkets[2], minute), on<Module::TickChart>(kMarkets[2]));
  return Board{Uuid::new_v4(), "Charts", split(Axis::Horizontal, 0.5f, top, bottom)};
}

// A board on the first market alone: switching to it ends the others' quote lists.
Board other_board() {
  return Board{Uuid::new_v4(), "Other", leaf(on<Module::TickChart>(kMarkets[0]))};
}

// A loaded screen on the same clock and market list as its twin, drawing into its own list.
class Screen {
 public:
  Screen(const data::Catalogue& catalogue, const Dashboard& saved)
      : theme_(fixture::default_theme()), renderer_(fixture::text_engine(), list_) {
    send(M{M::Loaded{LoadedDashboard{nullptr, catalogue, saved, effects_->clock}}});
  }
  void send(M message) { screen_.update(identity_, std::move(message)); }
  void apply(std::vector<data::MarketUpdate> batch) {
    send(M{M::Stream{stream::StreamEvent{stream::StreamEvent::Updates{std::move(batch)}}}});
  }
  void select(const std::string& name) {
    const LoadedState& loaded = *screen_.loaded;
    for (const auto* list : {&loaded.previous, &loaded.next})
      for (const Board& board : *list)
        if (board.name == name)
          send(M{M::Board{BoardMessage{BoardMessage::Select{{board.name, board.id}}}}});
  }
  // Drops what every pane derived from market data, as a newly made pane has nothing.
  void forget() {
    for (auto& [id, pane] : screen_.loaded->board.grid.panes())
      visualization::clear_visualization_cache(pane.state);
  }
  std::vector<std::string> draw() {
    list_.clear();
    ui::UserInterface<M> ui(screen_.view(theme_), kWindow, renderer_);
    ui.draw(renderer_, ui::Defaults{}, {-1, -1});
    return fixture::drawing_of(list_);
  }

 private:
  visualization::ThemeHandle theme_;
  data::ClientIdentity identity_;
  std::shared_ptr<testing::RecordingEffects> effects_ =
      std::make_shared<testing::RecordingEffects>();
  DashboardScreen screen_{effects_};
  ui::DisplayList list_;
  ui::Renderer renderer_;
};

// Frame after frame over eight seconds of the stream, the caught-up screen draws what the one built
// afresh draws: while candles form and close and new highs and lows move the scales, after the
// connection is lost (every quote list ends, and the next quote begins a new one), and around a
// switch to a board without most of the markets and back.
TEST(BoardCatchUp, DrawsWhatABuildAfreshDraws) {
  fixture::RecordedStream stream(kMarkets, kBatchesPerSecond);
  Dashboard saved;
  saved.boards.selected = charts_board();
  saved.boards.next.push_back(other_board());
  saved.update_rate = kBatchesPerSecond;
  Screen caught_up(stream.catalogue(), saved), afresh(stream.catalogue(), saved);
  const auto both = [&](auto step) {
    step(caught_up);
    step(afresh);
  };
  const std::vector<data::MarketUpdate> snapshots = stream.snapshots();
  both([&](Screen& s) { s.apply(snapshots); });

  constexpr int kFrames = 8 * kBatchesPerSecond;
  constexpr int kDisconnected = 2 * kBatchesPerSecond;
  constexpr int kSwitched = 5 * kBatchesPerSecond;
  constexpr int kBack = kSwitched + 5;
  const M lost{
      M::Stream{std::unexpected(stream::StreamError{stream::StreamError::Disconnected{}})}};
  for (int frame = 0; frame < kFrames; ++frame) {
    SCOPED_TRACE(frame);
    const std::vector<data::MarketUpdate> batch = stream.next_batch();
    both([&](Screen& s) { s.apply(batch); });
    if (frame == kDisconnected) both([&](Screen& s) { s.send(lost); });
    if (frame == kSwitched) both([](Screen& s) { s.select("Other"); });
    if (frame == kBack) both([](Screen& s) { s.select("Charts"); });
    afresh.forget();
    const std::vector<std::string> drawn = caught_up.draw();
    const std::vector<std::string> expected = afresh.draw();
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) ASSERT_EQ(drawn[i], expected[i]) << "line " << i;
  }
}

}  // namespace
}  // namespace dashboard
