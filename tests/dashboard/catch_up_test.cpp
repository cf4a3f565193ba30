// The charts of a board catch up with each stream batch instead of being built again; what they
// draw must not depend on it. Two screens read the same recorded stream of the local service's
// markets: one draws as the program does, the other builds every chart and summary afresh before
// each frame, and their display lists are compared line by line.
#include <gtest/gtest.h>

#include <array>
#include <optional>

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

// Two screens fed the same messages: the one that catches up and its twin that forgets what its
// panes derived before every frame.
class Twins {
 public:
  explicit Twins(const fixture::RecordedStream& stream) {
    Dashboard saved;
    saved.boards.selected = charts_board();
    saved.boards.next.push_back(other_board());
    saved.update_rate = kBatchesPerSecond;
    caught_up_.emplace(stream.catalogue(), saved);
    afresh_.emplace(stream.catalogue(), saved);
  }
  template <class Step>
  void both(Step step) {
    step(*caught_up_);
    step(*afresh_);
  }
  void apply(const std::vector<data::MarketUpdate>& batch) {
    both([&](Screen& s) { s.apply(batch); });
  }
  void send(const M& message) {
    both([&](Screen& s) { s.send(message); });
  }
  // The caught-up screen draws, line for line, what its twin draws afresh.
  ::testing::AssertionResult same_drawing() {
    afresh_->forget();
    const std::vector<std::string> drawn = caught_up_->draw();
    const std::vector<std::string> expected = afresh_->draw();
    if (drawn.size() != expected.size())
      return ::testing::AssertionFailure()
             << drawn.size() << " lines drawn, " << expected.size() << " afresh";
    for (std::size_t i = 0; i < drawn.size(); ++i)
      if (drawn[i] != expected[i])
        return ::testing::AssertionFailure()
               << "line " << i << ": " << drawn[i] << "\nafresh: " << expected[i];
    return ::testing::AssertionSuccess();
  }

 private:
  std::optional<Screen> caught_up_, afresh_;
};

M lost_connection() {
  return M{M::Stream{std::unexpected(stream::StreamError{stream::StreamError::Disconnected{}})}};
}

// Frame after frame over eight seconds of the stream, the caught-up screen draws what the one built
// afresh draws: while candles form and close and new highs and lows move the scales, after the
// connection is lost (every quote list ends, and the next quote begins a new one), and around a
// switch to a board without most of the markets and back.
TEST(BoardCatchUp, DrawsWhatABuildAfreshDraws) {
  fixture::RecordedStream stream(kMarkets, kBatchesPerSecond);
  Twins twins(stream);
  twins.apply(stream.snapshots());

  constexpr int kFrames = 8 * kBatchesPerSecond;
  constexpr int kDisconnected = 2 * kBatchesPerSecond;
  constexpr int kSwitched = 5 * kBatchesPerSecond;
  constexpr int kBack = kSwitched + 5;
  for (int frame = 0; frame < kFrames; ++frame) {
    SCOPED_TRACE(frame);
    twins.apply(stream.next_batch());
    if (frame == kDisconnected) twins.send(lost_connection());
    if (frame == kSwitched) twins.both([](Screen& s) { s.select("Other"); });
    if (frame == kBack) twins.both([](Screen& s) { s.select("Charts"); });
    ASSERT_TRUE(twins.same_drawing());
  }
}

// The updates of `all` of one kind, in their order.
template <class Kind>
std::vector<data::MarketUpdate> only(const std::vector<data::MarketUpdate>& all) {
  std::vector<data::MarketUpdate> out;
  for (const data::MarketUpdate& u : all)
    if (std::holds_alternative<Kind>(u.kind)) out.push_back(u);
  return out;
}

// A late trade moved one older candle of every interval of the first market, the 20th from the
// end (beyond what a stream candle may correct) or the 3rd (within it), up to a new high and
// close.
void correct_older_candles(std::vector<data::MarketUpdate>& updates, std::size_t back) {
  for (data::MarketUpdate& u : updates) {
    auto* candles = std::get_if<data::MarketUpdate::Candles>(&u.kind);
    if (!candles || u.market != kMarkets[0] || !candles->result) continue;
    for (auto& [interval, list] : candles->result->intervals) {
      if (list.size() <= back) continue;
      data::Candle& c = list[list.size() - 1 - back];
      c.h.value = c.c.value = c.h.value * 1.2;
    }
  }
}

// The same comparison when the data changes other than by the stream's own steps: each kind of
// snapshot arriving alone (the candles with an older candle corrected, which moves the charts'
// scales and the summaries' lines), a stream candle correcting a recent one, and a reconnect that
// fetches every snapshot again after a stream batch has already come in. No pane may wait for a
// later stream update to draw what it shows.
TEST(BoardCatchUp, DrawsSnapshotsAndReconnectsAsABuildAfreshDraws) {
  using U = data::MarketUpdate;
  fixture::RecordedStream stream(kMarkets, kBatchesPerSecond);
  Twins twins(stream);
  twins.apply(stream.snapshots());
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      twins.apply(stream.next_batch());
      if (auto same = twins.same_drawing(); !same) return same << " (stream batch " << i << ")";
    }
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(frames(kBatchesPerSecond));

  {
    SCOPED_TRACE("snapshots alone, a kind at a time");
    std::vector<U> snapshots = stream.snapshots();
    correct_older_candles(snapshots, 20);
    const std::pair<const char*, std::vector<U>> kinds[] = {
        {"candles", only<U::Candles>(snapshots)},
        {"trades", only<U::Trades>(snapshots)},
        {"book", only<U::OrderBook>(snapshots)},
        {"book from the stream", only<U::OrderBookSnapshot>(snapshots)},
        {"summary", only<U::Summary>(snapshots)},
        {"liquidity", only<U::Liquidity>(snapshots)},
        {"quote", only<U::Spread>(snapshots)},
    };
    for (const auto& [name, alone] : kinds) {
      twins.apply(alone);
      ASSERT_TRUE(twins.same_drawing()) << name;
    }
  }
  ASSERT_TRUE(frames(5));

  {
    SCOPED_TRACE("a recent candle corrected by the stream");
    std::vector<U> corrected = only<U::Candles>(stream.snapshots());
    correct_older_candles(corrected, 3);
    std::vector<U> updates;
    for (const U& u : corrected) {
      if (u.market != kMarkets[0]) continue;
      U::CandleUpdates pairs;
      for (const auto& [interval, list] : std::get<U::Candles>(u.kind).result->intervals)
        if (list.size() > 3) pairs.candles.emplace_back(interval, list[list.size() - 4]);
      updates.push_back(U{u.market, std::move(pairs)});
    }
    twins.apply(updates);
    ASSERT_TRUE(twins.same_drawing());
  }
  ASSERT_TRUE(frames(5));

  {
    SCOPED_TRACE("a reconnect that fetches every snapshot again");
    twins.send(lost_connection());
    ASSERT_TRUE(twins.same_drawing());
    twins.apply(stream.next_batch());
    ASSERT_TRUE(twins.same_drawing());
    twins.apply(stream.snapshots());
    ASSERT_TRUE(twins.same_drawing());
  }
  ASSERT_TRUE(frames(kBatchesPerSecond));
}

}  // namespace
}  // namespace dashboard
