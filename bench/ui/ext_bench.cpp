// Compare each figure with the baseline in the same run:
//   CandlesWarmRedraw / CandlesTessellate  should stay at or below 0.02 (a cache hit put into
//   the display list; CandlesWarmCache is the hit alone);
//   CandlesTessellate and PaneGridLayout30 are absolute (<= 1 ms and <= 0.1 ms);
//   PaneGridWidgetLayout30 adds the widget's own work (title bars and bodies of fixed size).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/canvas/cache.hpp"
#include "ui/canvas/canvas.hpp"
#include "ui/pane_grid/pane_grid.hpp"
#include "ui/typeset/engine.hpp"
#include "ui/widget/space.hpp"

namespace {

using namespace ui::canvas;
using ui::Color;

struct Candle {
  float open, high, low, close;
};

std::vector<Candle> candles(int n) {
  std::vector<Candle> out;
  float price = 100;
  for (int i = 0; i < n; ++i) {
    const float next = price + 3 * std::sin(static_cast<float>(i) * 0.37F);
    out.push_back({price, std::max(price, next) + 2, std::min(price, next) - 2, next});
    price = next;
  }
  return out;
}

// A chart's elements layer: a wick line and a body rectangle per candle.
void draw_candles(Frame& frame, const std::vector<Candle>& data) {
  const Color up{0.2F, 0.8F, 0.4F, 1}, down{0.9F, 0.3F, 0.3F, 1};
  Path wicks;
  const float width = frame.width() / static_cast<float>(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    const Candle& c = data[i];
    const float x = std::floor(static_cast<float>(i) * width) + 0.5F;
    wicks.move_to({x, 300 - c.high}).line_to({x, 300 - c.low});
    const float top = 300 - std::max(c.open, c.close);
    frame.fill_rectangle({x - 1, top}, {3, std::abs(c.open - c.close) + 1},
                         c.close >= c.open ? up : down);
  }
  frame.stroke(wicks, Stroke{}.with_color({0.7F, 0.7F, 0.7F, 1}));
}

// A chart's cache cleared by new data and drawn again.
void CandlesTessellate(benchmark::State& state) {
  const auto data = candles(2000);
  Cache cache;
  for (auto _ : state) {
    cache.clear();
    benchmark::DoNotOptimize(cache.draw({4000, 400}, [&](Frame& f) { draw_candles(f, data); }));
  }
}
BENCHMARK(CandlesTessellate)->Unit(benchmark::kMicrosecond);

void CandlesWarmCache(benchmark::State& state) {
  const auto data = candles(2000);
  Cache cache;
  cache.draw({4000, 400}, [&](Frame& f) { draw_candles(f, data); });
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache.draw({4000, 400}, [&](Frame& f) { draw_candles(f, data); }));
  }
}
BENCHMARK(CandlesWarmCache)->Unit(benchmark::kMicrosecond);

void CandlesWarmRedraw(benchmark::State& state) {
  const auto data = candles(2000);
  Cache cache;
  ui::typeset::Engine engine;
  ui::DisplayList list;
  ui::Renderer renderer(engine, list);
  for (auto _ : state) {
    list.clear();
    const Geometry geometry = cache.draw({4000, 400}, [&](Frame& f) { draw_candles(f, data); });
    draw_geometry(renderer, geometry, {10, 10, 4000, 400});
    benchmark::DoNotOptimize(list.size());
  }
}
BENCHMARK(CandlesWarmRedraw)->Unit(benchmark::kMicrosecond);

void PaneGridLayout30(benchmark::State& state) {
  using namespace ui::pane_grid;
  State<int> grid(0);
  for (int i = 1; i < 30; ++i) {
    grid.split(
        i % 2 == 0 ? Axis::Horizontal : Axis::Vertical,
        *grid.active().or_else([&] { return std::optional<Pane>(grid.layout().first_pane()); }), i);
  }
  std::vector<PaneRegion> panes;
  std::vector<SplitRegion> splits;
  for (auto _ : state) {
    layout(grid.layout(), {0, 0, 1920, 1080}, 8, panes, splits);
    benchmark::DoNotOptimize(panes.data());
  }
}
BENCHMARK(PaneGridLayout30)->Unit(benchmark::kMicrosecond);

void PaneGridWidgetLayout30(benchmark::State& state) {
  using namespace ui::pane_grid;
  struct None {};
  State<int> grid(0);
  for (int i = 1; i < 30; ++i)
    grid.split(i % 2 == 0 ? Axis::Horizontal : Axis::Vertical, grid.layout().first_pane(), i);
  ui::typeset::Engine engine;
  ui::DisplayList list;
  ui::Renderer renderer(engine, list);
  for (auto _ : state) {
    PaneGrid<None> widget(grid, [](Pane, int&, std::optional<Focus>) {
      return Content<None>(ui::Element<None>(ui::space(ui::Length::Fill, ui::Length::Fill)))
          .title_bar(TitleBar<None>(ui::Element<None>(ui::space(80, 20))).padding(5));
    });
    widget.spacing(8);
    benchmark::DoNotOptimize(widget.layout(renderer, ui::Limits({0, 0}, {1920, 1080})));
  }
}
BENCHMARK(PaneGridWidgetLayout30)->Unit(benchmark::kMicrosecond);

}  // namespace
