/*
 * Draws the price line and its volume bars in two parts, so that a change to the newest candle
 * alone need not redraw the rest. SummaryChart::draw compares the candles with those kept in the
 * cache and picks which parts to make again; draw_summary_chart paints one part from the runs that
 * price_line builds. Both parts derive their scales from the whole window of candles, which is
 * what makes them fit together. The palette is not compared, so new colours alone cause no redraw
 * until the cache is cleared.
 */
#include "src/visualization/summary/summary_chart.hpp"

#include <bit>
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

// Of 100 candles the oldest 4 are dropped. Applying it again changes nothing, so each entry point
// can do so itself.
std::span<const data::Candle> last_candles(std::span<const data::Candle> candles) {
  return candles.size() > kSummaryCandles ? candles.last(kSummaryCandles) : candles;
}

double non_finite_to_zero(double v) { return std::isfinite(v) ? v : 0; }

// The smallest and largest of the values (NaN skipped), starting from the largest finite value
// and from 0.
template <class Items, class F>
std::pair<double, double> extent(const Items& candles, F value) {
  // A list that is empty or all NaN returns these starting values, with the minimum above the
  // maximum.
  double lo = DBL_MAX, hi = 0;
  for (const auto& c : candles) {
    double v = value(c);
    if (std::isnan(v)) continue;
    lo = std::fmin(lo, v);
    hi = std::fmax(hi, v);
  }
  return {lo, hi};
}

// Opens a new run whenever the side changes, so neighbouring runs lie on opposite sides and no run
// is ever without points.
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
  // At a height of 150 the band is 90. The scale is negative because y grows downwards: the
  // highest close lands at 0 and the lowest at 90. If all closes are equal the scale is 0 and they
  // all land at 90.
  const double band = 2.0 * size.height / 3 - kBandMargin;
  const float step = size.width / static_cast<float>(kSummaryCandles);
  auto [min, max] = extent(candles, [](const data::Candle& c) { return c.c.value; });
  const double scale = non_finite_to_zero(-band / (max - min));
  auto y = [&](double v) { return to_f32(band + scale * (v - min)); };
  const float y0 = y(candles[0].c.value);
  line.level = y0;
  // Without a finite first close there is no level to split the line at, so it has no runs.
  if (!std::isfinite(y0)) return line;

  Runs runs{y0, line.runs};
  std::vector<ui::Point> held;  // leading points on the level, not yet produced
  bool started = false;
  ui::Point previous;
  bool previous_below = false;
  for (std::size_t i = 0; i < candles.size(); ++i) {
    // Taken just before the newest candle is added: with three runs so far, two are settled, as
    // the third may still grow. Once started there is at least one run, so the subtraction cannot
    // wrap.
    if (i + 1 == candles.size() && started) line.settled_runs = line.runs.size() - 1;
    const ui::Point p{step * static_cast<float>(i), y(candles[i].c.value)};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;  // a gap, never geometry
    const bool below = p.y > y0;
    if (!started) {
      // Points on the level belong to neither side yet; they wait for the first point off it and
      // join its run. If none leaves the level, no run is made.
      if (std::fabs(p.y - y0) < kEpsilon) {
        held.push_back(p);
        continue;
      }
      for (ui::Point h : held) runs.add(below, h);
      started = true;
    } else if (below != previous_below) {
      // Interpolates where the line meets the level: from (10, 40) to (12, 80) with the level at
      // 60, xc is 11. The two y values lie on different sides, so the divisor is not zero. Both
      // runs get the point, which joins them without a gap.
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
                        const Palette& palette, SummaryPart part) {
  auto candles = last_candles(all);
  const ui::Size size = frame.size();
  const PriceLine line = price_line(candles, size);
  const bool settled = part == SummaryPart::Settled;
  const std::span<const PriceRun> runs(line.runs);
  for (const PriceRun& run :
       settled ? runs.first(line.settled_runs) : runs.subspan(line.settled_runs)) {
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
    // Each run starts on the level, so closing the path from a point on the level runs along it. A
    // run ended by a crossing is already there; the last one may need this vertical edge.
    if (std::fabs(last.y - line.level) > kEpsilon) fill.line_to({last.x, line.level});
    fill.close();
    // The area's slanted edge lies along the middle of the price line, which hides its rim.
    ui::canvas::Fill area(color.with_alpha(kFillAlpha));
    area.rims = false;
    frame.fill(fill, area);
    frame.stroke(stroke, ui::canvas::Stroke{}.with_width(kLineWidth).with_color(color));
  }

  // Must come before the index of the newest candle is computed, which would wrap for an empty
  // list.
  if (candles.empty()) return;
  const double band = 2.0 * size.height / 3 - kBandMargin;
  const float step = size.width / static_cast<float>(kSummaryCandles);
  const double bars_height = size.height - band - kBarsGap;
  auto [vmin, vmax] = extent(candles, [](const data::Candle& c) { return c.v; });
  const double vscale = non_finite_to_zero(bars_height / (vmax - vmin));
  const ui::Color bar_color = palette.dim_text().with_alpha(kVolumeAlpha);
  frame.with_save([&](ui::canvas::Frame& f) {
    f.translate({0, static_cast<float>(band + kBarsGap)});
    const std::size_t newest = candles.size() - 1;
    // The settled part draws all bars but the last and the newest part only that one; a single
    // candle leaves the settled part without bars.
    for (std::size_t i = settled ? 0 : newest; i < (settled ? newest : candles.size()); ++i) {
      // Heights are measured from the smallest volume, not from zero: with 40 of room and volumes
      // from 10 to 50, a volume of 30 gives a bar of 20 and the smallest gives none.
      const float height = to_f32(std::floor((candles[i].v - vmin) * vscale));
      const float left = step * static_cast<float>(i) + step / 6;
      const float top = static_cast<float>(bars_height) - height;
      if (!std::isfinite(height) || !std::isfinite(top)) continue;
      f.fill_rectangle({left, top}, {2 * step / 3, height}, bar_color);
    }
  });
}

namespace {

// The candles' values as drawn, and the extremes that scale them.
SummaryPoint point_of(const data::Candle& c) { return {c.c.value, c.v}; }

// Compares bits so that a NaN equals the same NaN; with == such a candle would count as changed at
// each comparison.
bool same_value(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool same_point(const SummaryPoint& a, const SummaryPoint& b) {
  return same_value(a.close, b.close) && same_value(a.volume, b.volume);
}

struct Extremes {
  std::pair<double, double> closes, volumes;
  bool operator==(const Extremes&) const = default;
};
template <class Points, class Close, class Volume>
Extremes extremes_of(const Points& points, Close close, Volume volume) {
  return {extent(points, close), extent(points, volume)};
}

}  // namespace

std::vector<ui::canvas::Geometry> SummaryChart::draw(ui::Rectangle bounds, ui::Point) const {
  const auto candles = last_candles(candles_);
  SummaryCache& cache = *cache_;
  // A missing part or a new size forces a full redraw, which skips the comparison below.
  bool all = !cache.settled || !cache.newest || cache.width != bounds.width ||
             cache.height != bounds.height;
  bool newest = false;
  if (!all && cache.source != mark_) {
    // Only the newest candle differs, and the line's and bars' scales are where they were:
    // everything else lands where it did.
    std::size_t first_changed = candles.size();
    for (std::size_t i = 0; i < candles.size() && i < cache.drawn.size(); ++i) {
      if (!same_point(point_of(candles[i]), cache.drawn[i])) {
        first_changed = i;
        break;
      }
    }
    // With 96 candles, a first change at index 40 redraws everything, at 95 perhaps only the
    // newest part, and 96 means nothing changed. A full window that moves on by one candle shifts
    // the others and normally differs from the start.
    if (candles.size() != cache.drawn.size() || first_changed + 1 < candles.size()) {
      all = true;
    } else if (first_changed + 1 == candles.size()) {
      // A new extreme would rescale the other points and bars, and the first candle sets the
      // level, so either case needs a full redraw.
      newest = first_changed > 0 && extremes_of(
                                        candles, [](const data::Candle& c) { return c.c.value; },
                                        [](const data::Candle& c) { return c.v; }) ==
                                        extremes_of(
                                            std::span<const SummaryPoint>(cache.drawn),
                                            [](const SummaryPoint& p) { return p.close; },
                                            [](const SummaryPoint& p) { return p.volume; });
      all = !newest;
    }
  }
  // Stored even when no value changed, so the next draw at the same mark skips the comparison.
  cache.source = mark_;
  const auto part = [&](SummaryPart which) {
    ui::canvas::Frame frame(bounds.size());
    draw_summary_chart(frame, candles, *palette_, which);
    return frame.into_geometry();
  };
  if (all) cache.settled = part(SummaryPart::Settled);
  if (all || newest) {
    cache.newest = part(SummaryPart::Newest);
    // Updated with the newest part, so that the next comparison is against what is now on screen.
    cache.drawn.resize(candles.size());
    for (std::size_t i = 0; i < candles.size(); ++i) cache.drawn[i] = point_of(candles[i]);
  }
  cache.width = bounds.width;
  cache.height = bounds.height;
  // Both parts are present here: had either been missing, the full redraw above would have made
  // them.
  return {*cache.settled, *cache.newest};
}

}  // namespace visualization
