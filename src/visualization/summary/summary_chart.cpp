#include "src/visualization/summary/summary_chart.hpp"

#include <cfloat>
#include <cmath>

#include "src/visualization/numbers.hpp"
#include "ui/canvas/path.hpp"
#include "ui/canvas/style.hpp"

namespace visualization {

namespace {

constexpr float kEpsilon = FLT_EPSILON;
constexpr float kBandMargin = 10;
constexpr float kBarsGap = 20;
constexpr float kFillAlpha = 0.1f;
constexpr float kLineWidth = 1.5f;
constexpr float kVolumeAlpha = 0.7f;

std::span<const data::Candle> last_candles(std::span<const data::Candle> candles) {
  return candles.size() > kSummaryCandles ? candles.last(kSummaryCandles) : candles;
}

double non_finite_to_zero(double v) { return std::isfinite(v) ? v : 0; }

// The smallest and largest of the values (NaN skipped), starting from the largest finite value
// and from 0.
template <class F>
std::pair<double, double> extent(std::span<const data::Candle> candles, F value) {
  double lo = DBL_MAX, hi = 0;
  for (const data::Candle& c : candles) {
    double v = value(c);
    if (std::isnan(v)) continue;
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
  }
  return {lo, hi};
}

struct Runs {
  float y0;
  std::vector<PriceRun>& out;
  void add(bool below, ui::Point p) {
    if (out.empty() || out.back().below != below) out.push_back({below, {}});
    out.back().points.push_back(p);
  }
};

}  // namespace

PriceLine price_line(std::span<const data::Candle> all, ui::Size size) {
  auto candles = last_candles(all);
  PriceLine line;
  if (candles.empty()) return line;
  const double band = 2.0 * size.height / 3 - kBandMargin;
  const float step = size.width / static_cast<float>(kSummaryCandles);
  auto [min, max] = extent(candles, [](const data::Candle& c) { return c.c.value; });
  const double scale = non_finite_to_zero(-band / (max - min));
  auto y = [&](double v) { return to_f32(band + scale * (v - min)); };
  const float y0 = y(candles[0].c.value);
  line.level = y0;
  if (!std::isfinite(y0)) return line;

  Runs runs{y0, line.runs};
  std::vector<ui::Point> held;  // leading points on the level, not yet produced
  bool started = false;
  ui::Point previous;
  bool previous_below = false;
  for (std::size_t i = 0; i < candles.size(); ++i) {
    const ui::Point p{step * static_cast<float>(i), y(candles[i].c.value)};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;  // a gap, never geometry
    const bool below = p.y > y0;
    if (!started) {
      if (std::fabs(p.y - y0) < kEpsilon) {
        held.push_back(p);
        continue;
      }
      for (ui::Point h : held) runs.add(below, h);
      started = true;
    } else if (below != previous_below) {
      const float xc = previous.x + (y0 - previous.y) * (p.x - previous.x) / (p.y - previous.y);
      runs.add(previous_below, {xc, y0});
      runs.add(below, {xc, y0});
    }
    runs.add(below, p);
    previous = p;
    previous_below = below;
  }
  return line;
}

void draw_summary_chart(ui::canvas::Frame& frame, std::span<const data::Candle> all,
                        const Palette& palette) {
  auto candles = last_candles(all);
  const ui::Size size = frame.size();
  const PriceLine line = price_line(candles, size);
  for (const PriceRun& run : line.runs) {
    const ui::Color color = run.below ? palette.negative() : palette.positive();
    ui::canvas::Path fill;
    ui::canvas::Path stroke;
    for (std::size_t i = 0; i < run.points.size(); ++i) {
      if (i == 0) {
        fill.move_to(run.points[i]);
        stroke.move_to(run.points[i]);
      } else {
        fill.line_to(run.points[i]);
        stroke.line_to(run.points[i]);
      }
    }
    const ui::Point last = run.points.back();
    if (std::fabs(last.y - line.level) > kEpsilon) fill.line_to({last.x, line.level});
    fill.close();
    frame.fill(fill, color.with_alpha(kFillAlpha));
    frame.stroke(stroke, ui::canvas::Stroke{}.with_width(kLineWidth).with_color(color));
  }

  if (candles.empty()) return;
  const double band = 2.0 * size.height / 3 - kBandMargin;
  const float step = size.width / static_cast<float>(kSummaryCandles);
  const double bars_height = size.height - band - kBarsGap;
  auto [vmin, vmax] = extent(candles, [](const data::Candle& c) { return c.v; });
  const double vscale = non_finite_to_zero(bars_height / (vmax - vmin));
  const ui::Color bar_color = palette.dim_text().with_alpha(kVolumeAlpha);
  frame.with_save([&](ui::canvas::Frame& f) {
    f.translate({0, static_cast<float>(band + kBarsGap)});
    for (std::size_t i = 0; i < candles.size(); ++i) {
      const float height = to_f32(std::floor((candles[i].v - vmin) * vscale));
      const float left = step * static_cast<float>(i) + step / 6;
      const float top = static_cast<float>(bars_height) - height;
      if (!std::isfinite(height) || !std::isfinite(top)) continue;
      f.fill_rectangle({left, top}, {2 * step / 3, height}, bar_color);
    }
  });
}

std::vector<ui::canvas::Geometry> SummaryChart::draw(ui::Rectangle bounds, ui::Point) const {
  if (!cache_->geometry || cache_->width != bounds.width || cache_->height != bounds.height) {
    ui::canvas::Frame frame(bounds.size());
    draw_summary_chart(frame, candles_, *palette_);
    cache_->geometry = frame.into_geometry();
    cache_->width = bounds.width;
    cache_->height = bounds.height;
  }
  return {*cache_->geometry};
}

}  // namespace visualization
