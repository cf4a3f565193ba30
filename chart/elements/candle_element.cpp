/*
 * Turns price records into pixel-aligned shapes, one style per element, and reports the ranges and
 * tag that go with them. The draw methods pass an index range to draw_items, which cuts the
 * visible run to it, sorts each candle into a colour group and adds its shape to that group's
 * path. Body fills are painted during the loop and the group paths stroked after it, so outlines
 * lie over fills. The group numbers index the strokes that paints_of returns, so the two must
 * change together.
 */
#include "chart/elements/candle_element.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "chart/elements/visible_run.hpp"
#include "chart/numeric.hpp"

namespace chart {

namespace {

constexpr float kFlat = 0.0001f;  // rows closer than this are the same row

bool same_row(float a, float b) { return std::fabs(a - b) < kFlat; }

void segment(Path& path, Point from, Point to) { path.move_to(from).line_to(to); }

struct Paints {
  std::array<Color, 4> strokes;
  int groups = 2;
};

// The order is that of draw_items' groups: 0 rising and 1 falling, then for four colours 2 rising
// with a down body and 3 falling with an up body.
Paints paints_of(const CandleColors& colors) {
  if (const auto* two = std::get_if<CandleColors::TwoColor>(&colors.value))
    return {{two->rising.stroke, two->falling.stroke, {}, {}}, 2};
  const auto& four = std::get<CandleColors::FourColor>(colors.value);
  return {{four.rising_up, four.falling_down.stroke, four.rising_down.stroke, four.falling_up}, 4};
}

}  // namespace

void CandleElement::draw(Surface& frame, const RowScale& scale, const XView<TimeAxis>& view) const {
  draw_items(frame, scale, view, 0, series_.size());
}

void CandleElement::draw_all_but_newest(Surface& frame, const RowScale& scale,
                                        const XView<TimeAxis>& view) const {
  // Without this test `size() - 1` would wrap round on an empty series.
  if (!series_.empty()) draw_items(frame, scale, view, 0, series_.size() - 1);
}

void CandleElement::draw_newest(Surface& frame, const RowScale& scale,
                                const XView<TimeAxis>& view) const {
  if (!series_.empty()) draw_items(frame, scale, view, series_.size() - 1, series_.size());
}

void CandleElement::draw_items(Surface& frame, const RowScale& scale, const XView<TimeAxis>& view,
                               std::size_t begin, std::size_t end) const {
  if (series_.empty() || begin >= end) return;
  const auto x_of = [&](const CandleBar& c) { return time_x(view, c.time); };
  Run run = visible_run(series_, x_of, view.left, view.right, searchable(ascending_, *view.axis));
  // With 100 items and a visible run of 60 to 100, the newest alone leaves 99 to 100 and the
  // others 60 to 99. If nothing is visible, first is 100 and the loop does not run.
  run.first = std::max(run.first, begin);
  run.end = std::min(run.end, end);

  std::array<Path, 4> groups;
  const auto* four = std::get_if<CandleColors::FourColor>(&colors_.value);
  const auto* two = std::get_if<CandleColors::TwoColor>(&colors_.value);
  const bool wide = body_width_ >= 2;
  const int half_width = body_width_ / 2;  // whole pixels either side of the middle one
  const float h = static_cast<float>(half_width);
  const float w = static_cast<float>(body_width_ | 1);

  for (std::size_t i = run.first; i < run.end; ++i) {
    const CandleBar& c = series_[i];
    // The previous close is read even when that candle is outside the view or the index range, so
    // a candle keeps its colour however the drawing is split. The very first one is judged by its
    // own open.
    const bool rising = i == 0 ? c.close >= c.open : c.close >= series_[i - 1].close;
    const bool up = c.close >= c.open;
    // Example: after a close of 10, a candle opening at 12 and closing at 11 is rising but not up,
    // so it goes to group 2 of four, or group 0 of two.
    const int group = four ? (rising ? (up ? 0 : 2) : (up ? 3 : 1)) : (rising ? 0 : 1);
    Path& path = groups[static_cast<std::size_t>(group)];

    const float x = std::floor(x_of(c));
    const float mid = x + 0.5f;
    const float yo = scale.row_of(c.open), yc = scale.row_of(c.close);
    const float yh = scale.row_of(c.high), yl = scale.row_of(c.low);
    const float yt = scale.row_of(nan_max(c.open, c.close));
    const float yb = scale.row_of(nan_min(c.open, c.close));
    const auto high_low = [&] {
      // When the two ends fall on the same row the line would have no length, so it is made one
      // pixel longer.
      const float e = same_row(yh, yl + 1) ? 1.0f : 0.0f;
      segment(path, {mid, yl + 1 + e}, {mid, yh});
    };
    const auto close_tick = [&] { segment(path, {x + 1, yc + 0.5f}, {x + 1 + h, yc + 0.5f}); };
    const auto body = [&] {
      path.move_to({x - h, yt + 0.5f});
      // A body whose open and close share a row is one horizontal line across the full width, 2h +
      // 1 pixels.
      if (same_row(yt, yb)) {
        path.line_to({x + h + 1, yt + 0.5f});
        return;
      }
      path.line_to({x + h + 0.5f, yt + 0.5f})
          .line_to({x + h + 0.5f, yb + 0.5f})
          .line_to({x - h + 0.5f, yb + 0.5f})
          .line_to({x - h + 0.5f, yt});
      // Bodies that close at or above their open stay hollow; only down bodies reach the fill.
      if (up) return;
      const std::optional<Color> fill =
          four ? (rising ? four->rising_down.fill : four->falling_down.fill)
               : (rising ? two->rising.fill : two->falling.fill);
      // The fill lies inside the outline: rows 20 and 30 leave 9 rows from 21, and adjacent rows
      // leave none.
      if (fill && yb - yt - 1 > 0)
        frame.fill_rectangle({x - h + 1, yt + 1}, {w - 2, yb - yt - 1}, *fill);
    };

    if (!wide) {
      if (style_ == ChartStyle::CandleBody) {
        const float e = same_row(yt, yb) ? 1.0f : 0.0f;
        segment(path, {mid, yb + e}, {mid, yt});
      } else {
        high_low();
      }
      continue;
    }
    switch (style_) {
      case ChartStyle::CandleBody:
        body();
        break;
      case ChartStyle::OpenHighLowClose:
        segment(path, {x - h, yo + 0.5f}, {x, yo + 0.5f});
        close_tick();
        high_low();
        break;
      case ChartStyle::HighLowClose:
        close_tick();
        high_low();
        break;
      case ChartStyle::Candle:
      default:  // a saved byte this version does not know draws as a candle
        // The wicks stop at the body's edges, so that they do not show through a hollow body.
        if (yl > yb) segment(path, {mid, yl + 1}, {mid, yb + 1});
        if (yt > yh) segment(path, {mid, yh}, {mid, yt});
        body();
        break;
    }
  }

  const Paints paints = paints_of(colors_);
  for (int g = 0; g < paints.groups; ++g)
    frame.stroke(groups[static_cast<std::size_t>(g)], paints.strokes[static_cast<std::size_t>(g)]);
}

std::optional<ValueRange> CandleElement::y_range(const XView<TimeAxis>& view) const {
  const auto x_of = [&](const CandleBar& c) { return time_x(view, c.time); };
  double low = std::numeric_limits<double>::max();
  double high = -std::numeric_limits<double>::max();
  bool any = false;
  for_each_visible(series_, x_of, view.left, view.right, searchable(ascending_, *view.axis),
                   [&](std::size_t i) {
                     const CandleBar& c = series_[i];
                     // Written as a negated test so that NaN is left out along with zero and
                     // negative prices. Such candles do not stretch the scale, and a view holding
                     // nothing else gives no range.
                     if (!(c.high > 0 && c.low > 0)) return;
                     any = true;
                     // This style draws no wicks, so highs and lows would only waste height.
                     if (style_ == ChartStyle::CandleBody) {
                       low = nan_min(low, nan_min(c.open, c.close));
                       high = nan_max(high, nan_max(c.open, c.close));
                     } else {
                       low = nan_min(low, c.low);
                       high = nan_max(high, c.high);
                     }
                   });
  if (!any) return std::nullopt;
  return ValueRange{low, high};
}

std::optional<XRange<std::int64_t>> CandleElement::x_range() const {
  if (series_.empty()) return std::nullopt;
  return XRange<std::int64_t>{series_.front().time, series_.back().time};
}

std::vector<ValueLabel> CandleElement::value_labels() const {
  if (series_.empty()) return {};
  const CandleBar& last = series_.back();
  const Paints paints = paints_of(colors_);
  // The tag goes by the candle's own open and close, not by the previous close that picks its
  // group.
  return {ValueLabel{.value = last.close,
                     .text = std::nullopt,
                     .color = last.close >= last.open ? paints.strokes[0] : paints.strokes[1]}};
}

}  // namespace chart
