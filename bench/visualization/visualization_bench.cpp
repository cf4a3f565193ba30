// The pane bodies' hot paths, each printed at the end as its CPU time against its budget and as
// a ratio to the baseline measured in the same run (copying the 2,500 candles the chart reads):
//   candle series rebuild, 2,500 candles, Heikin-Ashi and rejection      <= 0.5 ms
//   tick series, 10,000 trades with their spreads                           <= 1 ms
//   order book view pass, 1,000 levels a side, grouped, 400 x 800           <= 0.3 ms
//   time and sales view pass, 1,000 trades, 400 x 800                       <= 0.2 ms
//   watch list of 50 rows, sort and view pass                               <= 0.2 ms
//   30 panes of mixed modules, warm caches                                  <= 2 ms
//   candle chart of 250 or 2,500 candles, warm caches, 640 x 400            <= 1.5 us
// A view pass is what the dashboard does per frame: view_module, layout and draw into a display
// list. "allocations_per_pass" of the warm candle chart is the same for 250 and 2,500 candles: 8,
// all of them building the chart's view (rows, elements, widgets, the list of layers); drawing
// its cached layers, texts included, allocates nothing.
#include <benchmark/benchmark.h>

#include "bench/support/budget_report.hpp"
#include "bench/support/heap_allocations.hpp"
#include "src/visualization/candle_chart/candle_series.hpp"
#include "src/visualization/kept_series.hpp"
#include "src/visualization/tick_chart/tick_series.hpp"
#include "src/visualization/view_module.hpp"
#include "tests/visualization/drawing.hpp"
#include "tests/visualization/market_fixture.hpp"
#include "ui/user_interface.hpp"
#include "ui/widget/container.hpp"
#include "ui/widget/flex.hpp"

namespace {

using namespace visualization;
using data::MarketId;

// Times the building of chart series directly and the drawing of panes through Pass, on generated
// markets held in function-local statics, so that filling them happens once per process and
// outside the timed loops. The series benchmarks read candles, trades and spreads straight from a
// market. The view benchmarks wrap a PaneState in a view lambda, which Pass calls, lays out and
// draws afresh on each run. PaneView, CandleChartWarm and ThirtyPanesWarm run one pass before they
// start to count, as their figures are meant for filled caches. One table in main serves both to
// register the benchmarks and, after the run, to report them against their budgets.
constexpr MarketId kMarket{1};

// Filled on the first call and then shared, since the benchmark library may enter a benchmark
// function several times while it settles the iteration count. The const reference keeps one
// benchmark from altering the data of the next.
const fixture::Market& big_market() {
  static const fixture::Market market = [] {
    fixture::Market m;
    fixture::fill_demo_market(m, kMarket, 1000, 10'000, 2500, 43'250, 5);
    m.add_catalogue(kMarket, "Zentaro", "btc", "usd", "BTCUSD");
    for (std::uint64_t id = 2; id <= 50; ++id) {
      m.add_catalogue({id}, id % 2 ? "Quillfen" : "Tervana", "x" + std::to_string(id), "usd",
                      "X" + std::to_string(id) + "USD");
      // The first figure is 100 plus id * 37 mod 101, which differs for each id here as 37 and 101
      // share no factor. The fourth runs from -0.10 to 0.10 and repeats every 21 ids: ids 2 and 23
      // both leave 5 and get -0.05, so the rows hold ties as well as distinct values.
      m.set_summary({id}, fixture::f(100.0 + static_cast<double>(id * 37 % 101), 2),
                    fixture::f(90, 2), fixture::f(120, 2),
                    fixture::f(static_cast<double>(id * 13 % 21) / 100 - 0.1, 4), fixture::f(1, 2),
                    1e6 * static_cast<double>(id), 1e8);
    }
    return m;
  }();
  return market;
}

// The span does not own the candles, so the market has to outlive it; the static in big_market
// does. The candles must already be loaded, as the result of loaded() is dereferenced without a
// check.
std::span<const data::Candle> daily(const fixture::Market& m) {
  return m.data.candles(kMarket).loaded()->intervals.at(data::Interval::OneDay);
}

// One view pass of `pane` at `size`: build, lay out, draw.
class Pass {
 public:
  Pass() : renderer_(fixture::text_engine(), list_) {}
  // Takes a callable instead of a finished element tree, so that building the tree is timed along
  // with layout and drawing.
  template <class View>
  void run(View&& view, ui::Size size) {
    // The list is reused between passes; without the clear it would grow with each iteration, and
    // later passes would cost more than earlier ones.
    list_.clear();
    ui::UserInterface<ModuleMessage> ui(view(), size, renderer_);
    benchmark::DoNotOptimize(ui.draw(renderer_, ui::Defaults{}, {-1, -1}));
    benchmark::DoNotOptimize(list_.size());
  }

 private:
  // Has to stay above renderer_: members are initialised in the order of their declaration, and
  // the constructor hands this list to the renderer.
  ui::DisplayList list_;
  ui::Renderer renderer_;
};

void Baseline(benchmark::State& state) {
  auto candles = daily(big_market());
  for (auto _ : state) {
    // The copy is made anew in each iteration, so the baseline includes one allocation and its
    // release besides moving the candles' bytes.
    std::vector<data::Candle> copy(candles.begin(), candles.end());
    benchmark::DoNotOptimize(copy.data());
  }
}

// A rebuild after a clear, as the pane does it: the dropped series keeps its storage.
void CandleSeriesRebuild(benchmark::State& state) {
  auto candles = daily(big_market());
  KeptSeries<CandleSeries> series;
  for (auto _ : state) {
    // The reset is inside the loop on purpose: dropping the old series is part of what a rebuild
    // costs.
    series.reset();
    build_candle_series(candles, {true, true}, series.emplace());
    benchmark::DoNotOptimize(series->candles.data());
  }
}

// The first build of a pane, into fresh storage.
void CandleSeriesFirstBuild(benchmark::State& state) {
  auto candles = daily(big_market());
  for (auto _ : state) {
    // Declared inside the loop, so each iteration also pays for growing the series' storage and
    // freeing it again.
    CandleSeries series;
    build_candle_series(candles, {true, true}, series);
    benchmark::DoNotOptimize(series.candles.data());
  }
}

void TickSeriesRebuild(benchmark::State& state) {
  const auto& m = big_market();
  const auto& trades = *m.data.trades(kMarket).loaded();
  const auto& spreads = *m.data.spread(kMarket);
  KeptSeries<TickSeries> series;
  for (auto _ : state) {
    series.reset();
    benchmark::DoNotOptimize(build_tick_series(trades, spreads, true, series.emplace()));
  }
  // Reports the sizes actually built from, so that a time can be read against its input if the
  // fixture changes.
  state.counters["trades"] = static_cast<double>(trades.size());
  state.counters["spreads"] = static_cast<double>(spreads.size());
}

void TickSeriesFirstBuild(benchmark::State& state) {
  const auto& m = big_market();
  const auto& trades = *m.data.trades(kMarket).loaded();
  const auto& spreads = *m.data.spread(kMarket);
  for (auto _ : state) {
    TickSeries series;
    benchmark::DoNotOptimize(build_tick_series(trades, spreads, true, series));
  }
}

// Shared by the view benchmarks of a single pane on big_market. The pane is held by value for the
// whole call and the lambda refers to it, so state it gathers in the first pass is there for the
// measured ones.
template <class State>
void PaneView(benchmark::State& state, PaneState pane, ui::Size size) {
  const auto& m = big_market();
  ThemeHandle theme = fixture::default_theme();
  Pass pass;
  auto view = [&] { return view_module(pane, m.catalogue, m.data, false, false, theme, {}); };
  pass.run(view, size);  // warm the caches and the text shaping
  // Read after the warming pass, so that its allocations stay out of the count. The difference is
  // divided by the iterations: 8,000 allocations over 1,000 passes are reported as 8.
  std::size_t before = bench::heap_allocations();
  for (auto _ : state) pass.run(view, size);
  state.counters["allocations_per_pass"] = static_cast<double>(bench::heap_allocations() - before) /
                                           static_cast<double>(state.iterations());
}

void OrderBookView(benchmark::State& state) {
  PaneView<void>(state,
                 {PaneState::OrderBook{kMarket, data::Float{1, 0}, dashboard::BarMode::Combined,
                                       dashboard::Orientation::Vertical, false}},
                 {400, 800});
}

void TimeSalesView(benchmark::State& state) {
  // The newest 1,000 trades of the market.
  static const fixture::Market market = [] {
    fixture::Market m;
    fixture::fill_demo_market(m, kMarket, 10, 1000, 10, 43'250, 6);
    return m;
  }();
  ThemeHandle theme = fixture::default_theme();
  PaneState pane{PaneState::TimeSales{
      kMarket, {}, {0.5, 1}, true, false, true, dashboard::ColorMode::TwoColor}};
  Pass pass;
  auto view = [&] {
    return view_module(pane, market.catalogue, market.data, false, false, theme, {});
  };
  // No pass runs ahead of this loop, unlike in PaneView, so whatever the first pass has to prepare
  // is part of the measured time.
  for (auto _ : state) pass.run(view, {400, 800});
}

void WatchListView(benchmark::State& state) {
  PaneState::WatchList list;
  // Ids 1 to 50 are kMarket and the 49 markets that big_market adds to its catalogue, which makes
  // the 50 rows.
  for (std::uint64_t id = 1; id <= 50; ++id) list.markets.push_back({id});
  list.sorting =
      dashboard::Sorting{dashboard::Column::ChangeRelative, dashboard::SortOrder::Descending};
  PaneView<void>(state, {std::move(list)}, {600, 800});
}

CandleChart chart_of(MarketId market) {
  CandleChart chart;
  chart.market = market;
  return chart;
}

void CandleChartWarm(benchmark::State& state, std::size_t candles) {
  static const fixture::Market small = [] {
    fixture::Market m;
    fixture::fill_demo_market(m, kMarket, 10, 10, 250, 43'250, 7);
    return m;
  }();
  // The count only selects a market: 250 takes the small one and any other value takes big_market
  // with its 2,500 candles. A further size needs a market of its own.
  const fixture::Market& m = candles == 250 ? small : big_market();
  ThemeHandle theme = fixture::default_theme();
  PaneState pane{chart_of(kMarket)};
  Pass pass;
  auto view = [&] { return view_module(pane, m.catalogue, m.data, false, false, theme, {}); };
  pass.run(view, {640, 400});
  std::size_t before = bench::heap_allocations();
  for (auto _ : state) pass.run(view, {640, 400});
  state.counters["allocations_per_pass"] = static_cast<double>(bench::heap_allocations() - before) /
                                           static_cast<double>(state.iterations());
}

// These two wrappers fix the candle count, because the table in main takes functions of the
// benchmark state alone.
void CandleChartWarm250(benchmark::State& state) { CandleChartWarm(state, 250); }
void CandleChartWarm2500(benchmark::State& state) { CandleChartWarm(state, 2500); }

// Thirty panes from ten cases by i % 10, so each kind occurs three times, each time with a
// PaneState of its own.
std::vector<PaneState> mixed_panes() {
  std::vector<PaneState> panes;
  for (int i = 0; i < 30; ++i) {
    switch (i % 10) {
      case 0:
        panes.push_back({chart_of(kMarket)});
        break;
      // The braces are needed: without them the later case labels would jump past the
      // initialisation of t, which C++ rejects. The same holds for the list in case 7.
      case 1: {
        TickChart t;
        t.market = kMarket;
        panes.push_back({std::move(t)});
        break;
      }
      case 2:
        panes.push_back({PaneState::OrderBook{kMarket, std::nullopt, dashboard::BarMode::Combined,
                                              dashboard::Orientation::Vertical, false}});
        break;
      case 3:
        panes.push_back(
            {PaneState::OrderBook{kMarket, data::Float{1, 0}, dashboard::BarMode::Cumulative,
                                  dashboard::Orientation::Horizontal, false}});
        break;
      case 4:
        panes.push_back({PaneState::TimeSales{kMarket}});
        break;
      case 5:
        panes.push_back({PaneState::Summary{kMarket, {}}});
        break;
      case 6:
        panes.push_back({PaneState::Ticker{kMarket, 1, true}});
        break;
      case 7: {
        PaneState::WatchList list;
        for (std::uint64_t id = 1; id <= 12; ++id) list.markets.push_back({id});
        panes.push_back({std::move(list)});
        break;
      }
      case 8:
        panes.push_back({PaneState::Text{"Notes", 1, false}});
        break;
      default:
        panes.push_back({PaneState::Empty{}});
        break;
    }
  }
  return panes;
}

void ThirtyPanesWarm(benchmark::State& state) {
  const auto& m = big_market();
  ThemeHandle theme = fixture::default_theme();
  std::vector<PaneState> panes = mixed_panes();
  Pass pass;
  // Six columns by five rows of a 1920 x 1080 window.
  auto view = [&] {
    std::vector<ui::Element<ModuleMessage>> rows;
    // The pane index is r * 6 + c, from 0 up to 4 * 6 + 5 = 29, which uses each of the thirty
    // panes once. The 5, the 6 and the count in mixed_panes have to change together, as the index
    // is not checked.
    for (int r = 0; r < 5; ++r) {
      std::vector<ui::Element<ModuleMessage>> cells;
      for (int c = 0; c < 6; ++c)
        cells.push_back(ui::container(view_module(panes[r * 6 + c], m.catalogue, m.data, false,
                                                  false, theme, {}))
                            .width(ui::Length::Fill)
                            .height(ui::Length::Fill));
      rows.push_back(ui::row<ModuleMessage>(std::move(cells))
                         .width(ui::Length::Fill)
                         .height(ui::Length::Fill));
    }
    return ui::Element<ModuleMessage>(ui::column<ModuleMessage>(std::move(rows))
                                          .width(ui::Length::Fill)
                                          .height(ui::Length::Fill));
  };
  pass.run(view, {1920, 1080});
  std::size_t before = bench::heap_allocations();
  for (auto _ : state) pass.run(view, {1920, 1080});
  state.counters["allocations_per_pass"] = static_cast<double>(bench::heap_allocations() - before) /
                                           static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  // The last figure is the budget in microseconds: 500 is the 0.5 ms of the candle series rebuild.
  // The baseline and the two first builds carry 0, as the list at the top sets no budget for them.
  const bench::Budgeted entries[] = {
      {"Baseline/copy_2500_candles", Baseline, 0},
      {"CandleSeries/rebuild_2500_heikin_ashi_rejection", CandleSeriesRebuild, 500},
      {"CandleSeries/first_build_2500", CandleSeriesFirstBuild, 0},
      {"TickSeries/rebuild_10000_trades", TickSeriesRebuild, 1000},
      {"TickSeries/first_build_10000_trades", TickSeriesFirstBuild, 0},
      {"OrderBook/view_1000_levels_grouped_400x800", OrderBookView, 300},
      {"TimeSales/view_1000_trades_400x800", TimeSalesView, 200},
      {"WatchList/sort_and_view_50_rows", WatchListView, 200},
      {"Dashboard/30_mixed_panes_warm", ThirtyPanesWarm, 2000},
      {"CandleChart/warm_pass/250", CandleChartWarm250, 1.5},
      {"CandleChart/warm_pass/2500", CandleChartWarm2500, 1.5}};
  bench::register_budgeted(entries);

  benchmark::Initialize(&argc, argv);
  // The reporter has to outlive the run, since the closing report reads from it what the run
  // delivered.
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  bench::print_against_budgets(reporter, entries, "baseline copy");
  return 0;
}
