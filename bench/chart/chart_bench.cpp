// A candle chart with its volume row in a 1200 x 600 pane: a full redraw (both layers) against a
// crosshair move (the axes layer alone) and against writing as many vertices and indices plainly
// into vectors, measured side by side in each iteration so that their ratios come from one run;
// and the value and time scales over ordinary and extreme ranges. The plain writes are the floor:
// a build that stops inlining the canvas's appends shows as a larger "plain_write_ratio" at once.
// Each iteration also draws the chart as the canvas drew it before edges were feathered (no rim,
// no text measured, meshes written in place): "full_vs_unfeathered" stays at or below 1.1 and
// "crosshair_vs_unfeathered" at or below 1.15, as the crosshair measures the text of the value
// it shows, which the old drawing did not. The chart measures its texts with the panes' fonts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "assets/embedded.hpp"
#include "bench/support/alternating.hpp"
#include "bench/support/unfeathered_canvas.hpp"
#include "chart/scale/time_scale.hpp"
#include "chart/scale/value_ticks.hpp"
#include "tests/chart/sample_charts.hpp"
#include "ui/typeset/engine.hpp"

namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kLast = 1611144000;
const ui::Rectangle kPane{0, 0, 1200, 600};

std::size_t vertices(const std::vector<ui::canvas::Geometry>& layers) {
  std::size_t n = 0;
  for (const auto& layer : layers) n += ui::canvas::Frame::recorded(layer).vertices;
  return n;
}

std::size_t indices(const std::vector<ui::canvas::Geometry>& layers) {
  std::size_t n = 0;
  for (const auto& layer : layers) n += ui::canvas::Frame::recorded(layer).indices;
  return n;
}

// `vertices` vertices and `indices` indices written one at a time into vectors that keep their
// storage, as a loop in this file compiles.
void write_plainly(std::vector<ui::MeshVertex>& out_vertices,
                   std::vector<std::uint32_t>& out_indices, std::size_t vertices,
                   std::size_t indices) {
  out_vertices.clear();
  out_indices.clear();
  const ui::Color color{0.2f, 0.6f, 0.3f, 1};
  for (std::size_t i = 0; i < vertices; ++i) {
    const float at = static_cast<float>(i);
    out_vertices.push_back({at, at * 0.5f, color});
  }
  for (std::size_t i = 0; i < indices; ++i)
    out_indices.push_back(static_cast<std::uint32_t>(i % (vertices + 1)));
  benchmark::DoNotOptimize(out_vertices.data());
  benchmark::DoNotOptimize(out_indices.data());
}

// The chart's texts are measured with the fonts the panes pass.
const ui::Renderer& renderer() {
  static ui::typeset::Engine engine;
  static ui::DisplayList list;
  static const ui::Renderer r = [] {
    (void)engine.register_font("", assets::iosevka());
    (void)engine.register_font("DM Sans Regular", assets::dm_sans_regular());
    return ui::Renderer(engine, list);
  }();
  return r;
}

// Draws onto the canvas as it was before edges were feathered; measures no text.
class UnfeatheredSurface final : public chart::Surface {
 public:
  explicit UnfeatheredSurface(bench::unfeathered::Frame& frame) : frame_(frame) {}
  ui::Size size() const override { return frame_.size(); }
  void stroke(const chart::Path& path, chart::Color color) override {
    if (!path.empty()) frame_.stroke(path, {}, color);
  }
  void fill(const chart::Path& path, chart::Color color) override {
    if (!path.empty()) frame_.fill(path, color);
  }
  void fill_rectangle(chart::Point top_left, ui::Size size, chart::Color color) override {
    frame_.fill_rectangle(top_left, size, color);
  }
  void fill_text(chart::Text text) override { frame_.fill_text(std::move(text)); }
  std::optional<chart::TextExtent> measure(const chart::Text&) const override {
    return std::nullopt;
  }

 private:
  bench::unfeathered::Frame& frame_;
};

// One layer drawn the old way, keeping its last drawing until it draws again as a cache does.
struct UnfeatheredLayer {
  ui::canvas::Geometry drawn;
  ui::canvas::MeshSize room;
  template <class Draw>
  void draw(ui::Size size, Draw&& fill) {
    drawn = {};
    bench::unfeathered::Frame frame(size, room);
    UnfeatheredSurface surface(frame);
    fill(surface);
    drawn = frame.into_geometry();
    room = ui::canvas::Frame::recorded(drawn);
    benchmark::DoNotOptimize(drawn);
  }
};

// Arguments: candles, bar spacing in pixels.
void CandleChartRedraw(benchmark::State& state) {
  const auto series =
      chart::samples::random_candles(static_cast<std::size_t>(state.range(0)), kHour, kLast);
  chart::ChartState cache;
  ui::Modifiers modifiers;
  chart::DragState drag;
  auto chart = chart::samples::candle_chart(cache, modifiers, drag, series, kHour,
                                            static_cast<float>(state.range(1)), 3);
  enum Variant : std::size_t { kFull, kCrosshair, kPlain, kOldFull, kOldCrosshair };
  bench::Alternating timed(5);
  std::size_t drawn = 0, axes = 0, old_vertices = 0;
  const auto first = chart.draw(renderer(), kPane, {});
  const std::size_t drawn_indices = indices(first);
  std::vector<ui::MeshVertex> plain_vertices;
  std::vector<std::uint32_t> plain_indices;
  UnfeatheredLayer old_axes, old_elements;
  float y = 100;
  const auto hover = [&] {
    y = y > 400 ? 100 : y + 1;
    chart.update(ui::mouse::Event{ui::mouse::CursorMoved{{500, y}}}, kPane, {500, y});
  };
  for (auto _ : state) {
    std::vector<ui::canvas::Geometry> layers, moved;
    const double full = timed.time(kFull, [&] {
      cache.clear();
      layers = chart.draw(renderer(), kPane, {});
    });
    benchmark::DoNotOptimize(layers);
    hover();
    timed.time(kCrosshair, [&] { moved = chart.draw(renderer(), kPane, {}); });
    benchmark::DoNotOptimize(moved);
    timed.time(kPlain, [&] {
      write_plainly(plain_vertices, plain_indices, vertices(first), drawn_indices);
    });
    // The old way: the layout and both layers, then the axes again after the crosshair moved.
    timed.time(kOldFull, [&] {
      cache.clear();
      const auto layout = chart.layout(kPane.size());
      old_axes.draw(kPane.size(), [&](chart::Surface& s) { chart.draw_axes(s, *layout); });
      old_elements.draw(kPane.size(), [&](chart::Surface& s) { chart.draw_elements(s, *layout); });
      cache.last_layout = chart::ChartState::LastLayout{kPane.size(), *layout};
    });
    hover();
    timed.time(kOldCrosshair, [&] {
      const auto& layout = std::get<chart::ChartLayout<chart::TimeAxis>>(cache.last_layout->layout);
      old_axes.draw(kPane.size(), [&](chart::Surface& s) { chart.draw_axes(s, layout); });
    });
    state.SetIterationTime(full);
    drawn = vertices(layers);
    axes = ui::canvas::Frame::recorded(moved[0]).vertices;
    old_vertices = old_axes.room.vertices + old_elements.room.vertices;
  }
  state.counters["full_us"] = timed.median(kFull) * 1e6;
  state.counters["crosshair_us"] = timed.median(kCrosshair) * 1e6;
  state.counters["crosshair_ratio"] = timed.ratio(kCrosshair, kFull);
  state.counters["plain_write_ratio"] = timed.ratio(kFull, kPlain);
  state.counters["full_vs_unfeathered"] = timed.ratio(kFull, kOldFull);
  state.counters["crosshair_vs_unfeathered"] = timed.ratio(kCrosshair, kOldCrosshair);
  state.counters["vertices"] = static_cast<double>(drawn);
  state.counters["vertices_vs_unfeathered"] =
      static_cast<double>(drawn) / static_cast<double>(old_vertices);
  state.counters["axes_vertices"] = static_cast<double>(axes);
}
BENCHMARK(CandleChartRedraw)
    ->ArgsProduct({{2500, 25000, 250000}, {8, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

chart::RowScale row(double min, double max, bool log) {
  return chart::make_row_scale(min, max, 0, 320, 20, log);
}

// Arguments: a case of the table below.
void ValueTicks(benchmark::State& state) {
  const double at = 1e20;
  const chart::RowScale cases[] = {
      row(100, 200, false),
      row(100, 10000, true),
      row(1e-300, 1e300, true),
      row(1e-300, 1e300, false),
      row(at, std::nextafter(std::nextafter(at, INFINITY), INFINITY), false),
      row(at, std::nextafter(std::nextafter(at, INFINITY), INFINITY), true),
      row(0.5, 50000, true),
      row(1e-150, 1e150, true),  // 300 decades: every power of ten labelled
      row(1e-300, 1e7, true),
  };
  const chart::RowScale& scale = cases[state.range(0)];
  std::size_t n = 0;
  for (auto _ : state) {
    auto ticks = chart::scale::floating::ticks(scale);
    n = 0;
    while (auto tick = ticks.next()) {
      benchmark::DoNotOptimize(tick);
      ++n;
    }
  }
  state.counters["ticks"] = static_cast<double>(n);
}
BENCHMARK(ValueTicks)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

// Arguments: bar interval in seconds, bar spacing in pixels.
void TimeTicks(benchmark::State& state) {
  const chart::TimeAxis axis{.interval = state.range(0),
                             .shift = 0,
                             .body_width = static_cast<float>(state.range(1)),
                             .gap = 0,
                             .offset = 0,
                             .time_offset = 3600};
  const chart::XView<chart::TimeAxis> view{.axis = &axis,
                                           .first = kLast - 1000 * axis.interval,
                                           .last = kLast,
                                           .left = 0,
                                           .right = 1100};
  std::size_t n = 0;
  for (auto _ : state) {
    auto marks = chart::scale::time::time_axis_marks(axis, view);
    n = marks.minor.size() + marks.major.size();
    benchmark::DoNotOptimize(marks);
  }
  state.counters["marks"] = static_cast<double>(n);
}
BENCHMARK(TimeTicks)
    ->Args({60, 49})      // five-minute labels
    ->Args({60, 1})       // hours
    ->Args({3600, 1})     // days
    ->Args({86400, 4})    // months
    ->Args({86400, 1})    // quarters
    ->Args({604800, 1})   // years
    ->Args({259200, 40})  // three-day bars
    ->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The crosshair move alone, for profiles.
void CandleChartCrosshair(benchmark::State& state) {
  const auto series = chart::samples::random_candles(2500, kHour, kLast);
  chart::ChartState cache;
  ui::Modifiers modifiers;
  chart::DragState drag;
  auto chart = chart::samples::candle_chart(cache, modifiers, drag, series, kHour, 8, 3);
  float y = 100;
  for (auto _ : state) {
    y = y > 400 ? 100 : y + 1;
    chart.update(ui::mouse::Event{ui::mouse::CursorMoved{{500, y}}}, kPane, {500, y});
    benchmark::DoNotOptimize(chart.draw(renderer(), kPane, {}));
  }
}
BENCHMARK(CandleChartCrosshair)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The ticks as the axes layer takes them: logarithmic ones unlabelled until shown.
void AxisTickLabels(benchmark::State& state) {
  const chart::RowScale scale =
      row(state.range(0) == 0 ? 1e-150 : 1e-300, state.range(0) == 0 ? 1e150 : 1e7, true);
  for (auto _ : state) benchmark::DoNotOptimize(chart::scale::floating::tick_labels(scale));
}
BENCHMARK(AxisTickLabels)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
