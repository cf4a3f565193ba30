// A candle chart with its volume row in a 1200 x 600 pane: a full redraw (both layers) against a
// crosshair move (the axes layer alone) and against writing as many vertices and indices plainly
// into vectors, measured side by side in each iteration so that their ratios come from one run;
// and the value and time scales over ordinary and extreme ranges. The plain writes are the floor:
// a build that stops inlining the canvas's appends shows as a larger "plain_write_ratio" at once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "chart/scale/time_scale.hpp"
#include "chart/scale/value_ticks.hpp"
#include "tests/chart/sample_charts.hpp"

namespace {

using Clock = std::chrono::steady_clock;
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

// Arguments: candles, bar spacing in pixels.
void CandleChartRedraw(benchmark::State& state) {
  const auto series =
      chart::samples::random_candles(static_cast<std::size_t>(state.range(0)), kHour, kLast);
  chart::ChartState cache;
  ui::Modifiers modifiers;
  chart::DragState drag;
  auto chart = chart::samples::candle_chart(cache, modifiers, drag, series, kHour,
                                            static_cast<float>(state.range(1)), 3);
  double full = 0, crosshair = 0, plain = 0;
  std::size_t drawn = 0, axes = 0;
  const auto first = chart.draw(kPane, {});
  const std::size_t drawn_indices = indices(first);
  std::vector<ui::MeshVertex> plain_vertices;
  std::vector<std::uint32_t> plain_indices;
  float y = 100;
  for (auto _ : state) {
    cache.clear();
    const auto start = Clock::now();
    auto layers = chart.draw(kPane, {});
    const auto redrawn = Clock::now();
    benchmark::DoNotOptimize(layers);
    y = y > 400 ? 100 : y + 1;
    chart.update(ui::mouse::Event{ui::mouse::CursorMoved{{500, y}}}, kPane, {500, y});
    auto moved = chart.draw(kPane, {});
    const auto end = Clock::now();
    benchmark::DoNotOptimize(moved);
    write_plainly(plain_vertices, plain_indices, vertices(first), drawn_indices);
    const auto written = Clock::now();
    full += std::chrono::duration<double>(redrawn - start).count();
    crosshair += std::chrono::duration<double>(end - redrawn).count();
    plain += std::chrono::duration<double>(written - end).count();
    state.SetIterationTime(std::chrono::duration<double>(redrawn - start).count());
    drawn = vertices(layers);
    axes = ui::canvas::Frame::recorded(moved[0]).vertices;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["full_us"] = full / n * 1e6;
  state.counters["crosshair_us"] = crosshair / n * 1e6;
  state.counters["crosshair_ratio"] = crosshair / full;
  state.counters["plain_write_ratio"] = full / plain;
  state.counters["vertices"] = static_cast<double>(drawn);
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
    benchmark::DoNotOptimize(chart.draw(kPane, {}));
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
