// Compare each figure with the baseline in the same run:
//   CandlesWarmRedraw / CandlesTessellate  should stay at or below 0.02 (a cache hit put into
//   the display list; CandlesWarmCache is the hit alone);
//   CandlesTessellate and PaneGridLayout30 are absolute (<= 1 ms and <= 0.1 ms);
//   PaneGridWidgetLayout30 adds the widget's own work (title bars and bodies of fixed size).
// CandlesTessellate also draws the same candles as the canvas drew them before edges were
// feathered, in turn within each iteration: "vs_unfeathered" (as the software renderer gets
// them) and "hardware_vs_unfeathered" (no rims, as where the renderer multisamples) stay at or
// below 1.2. The baseline writes its meshes in place as the canvas does, so it is the old
// algorithm at its best: against the old tree itself the ratios come out lower.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/support/alternating.hpp"
#include "bench/support/unfeathered_canvas.hpp"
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

// A chart's elements layer: a wick line and a body rectangle per candle, through `rectangle`
// and `stroke`.
template <class Rectangle, class Stroke>
void draw_candles(float frame_width, const std::vector<Candle>& data, Rectangle&& rectangle,
                  Stroke&& stroke) {
  const Color up{0.2F, 0.8F, 0.4F, 1}, down{0.9F, 0.3F, 0.3F, 1};
  Path wicks;
  const float width = frame_width / static_cast<float>(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    const Candle& c = data[i];
    const float x = std::floor(static_cast<float>(i) * width) + 0.5F;
    wicks.move_to({x, 300 - c.high}).line_to({x, 300 - c.low});
    const float top = 300 - std::max(c.open, c.close);
    rectangle(ui::Point{x - 1, top}, ui::Size{3, std::abs(c.open - c.close) + 1},
              c.close >= c.open ? up : down);
  }
  stroke(wicks, Color{0.7F, 0.7F, 0.7F, 1});
}

void draw_candles(Frame& frame, const std::vector<Candle>& data) {
  draw_candles(
      frame.width(), data,
      [&](ui::Point at, ui::Size size, Color color) { frame.fill_rectangle(at, size, color); },
      [&](const Path& path, Color color) { frame.stroke(path, Stroke{}.with_color(color)); });
}

void draw_candles(bench::unfeathered::Frame& frame, const std::vector<Candle>& data) {
  draw_candles(
      frame.size().width, data,
      [&](ui::Point at, ui::Size size, Color color) { frame.fill_rectangle(at, size, color); },
      [&](const Path& path, Color color) { frame.stroke(path, {}, color); });
}

// A chart's cache cleared by new data and drawn again; beside it, in turn, the same without rims
// and the canvas as it drew before rims, each keeping its last drawing until it draws again.
void CandlesTessellate(benchmark::State& state) {
  const auto data = candles(2000);
  const ui::Size size{4000, 400};
  enum Variant : std::size_t { kFeathered, kPlain, kBefore };
  bench::Alternating timed(3);
  Cache cache, plain_cache;
  Geometry old_drawn;
  ui::canvas::MeshSize before_room;
  std::size_t vertices = 0;
  for (auto _ : state) {
    const double seconds = timed.time(kFeathered, [&] {
      cache.clear();
      benchmark::DoNotOptimize(cache.draw(size, [&](Frame& f) { draw_candles(f, data); }));
    });
    timed.time(kPlain, [&] {
      set_feathered_edges(false);
      plain_cache.clear();
      benchmark::DoNotOptimize(plain_cache.draw(size, [&](Frame& f) { draw_candles(f, data); }));
      set_feathered_edges(true);
    });
    timed.time(kBefore, [&] {
      old_drawn = {};
      bench::unfeathered::Frame old(size, before_room);
      draw_candles(old, data);
      old_drawn = old.into_geometry();
      benchmark::DoNotOptimize(old_drawn);
    });
    before_room = Frame::recorded(old_drawn);
    vertices = Frame::recorded(cache.draw(size, [](Frame&) {})).vertices;
    state.SetIterationTime(seconds);
  }
  state.counters["median_us"] = timed.median(kFeathered) * 1e6;
  state.counters["unfeathered_us"] = timed.median(kBefore) * 1e6;
  state.counters["vs_unfeathered"] = timed.ratio(kFeathered, kBefore);
  state.counters["hardware_vs_unfeathered"] = timed.ratio(kPlain, kBefore);
  state.counters["vertices_vs_unfeathered"] =
      static_cast<double>(vertices) / static_cast<double>(before_room.vertices);
}
BENCHMARK(CandlesTessellate)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
