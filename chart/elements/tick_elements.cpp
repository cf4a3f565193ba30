/*
 * Draws tick points as a line, a step line or diamonds, and supplies the ranges and axis tag that
 * these share. Both draw methods build a single path in the element's one colour and hand it to
 * the surface at the end. The line also looks at the point just before the view, so that it does
 * not begin abruptly at the first visible point.
 */
#include "chart/elements/tick_elements.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/elements/visible_run.hpp"
#include "chart/numeric.hpp"

namespace chart {

namespace {

// The returned function holds `view` by reference, so it must not outlive the caller's view.
auto x_of(const XView<IndexAxis>& view) {
  return [&view](const TickPoint& p) { return index_x(view, p.index); };
}

}  // namespace

std::optional<ValueRange> TickPointElement::y_range(const XView<IndexAxis>& view) const {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN as the starting value gives way to the first real number, because nan_min and nan_max pass
  // over it.
  double low = nan, high = nan;
  bool any = false;
  for_each_visible(series_, x_of(view), view.left, view.right, searchable(ascending_, *view.axis),
                   [&](std::size_t i) {
                     any = true;
                     low = nan_min(low, series_[i].value);
                     high = nan_max(high, series_[i].value);
                   });
  if (!any) return std::nullopt;
  return ValueRange{low, high};
}

std::optional<XRange<IndexX>> TickPointElement::x_range() const {
  if (series_.empty()) return std::nullopt;
  return XRange<IndexX>{{series_.front().index, series_.front().time},
                        {series_.back().index, series_.back().time}};
}

std::vector<ValueLabel> TickPointElement::value_labels() const {
  if (series_.empty()) return {};
  return {ValueLabel{.value = series_.back().value, .text = std::nullopt, .color = color_}};
}

void LineElement::draw(Surface& frame, const RowScale& scale, const XView<IndexAxis>& view) const {
  if (series_.empty()) return;
  const auto x = x_of(view);
  const Run run =
      visible_run(series_, x, view.left, view.right, searchable(ascending_, *view.axis));
  Path path;
  float previous_y = 0;
  // If the first visible item is 5, the line starts from item 4. If none is visible, run.first
  // equals the size and the last item is taken, but with no segment after it.
  if (run.first != 0) {
    // The point before the view; its row is clamped so that the first segment enters the
    // view from the row's edge.
    const TickPoint& start =
        series_[run.first == series_.size() ? series_.size() - 1 : run.first - 1];
    // std::clamp needs its bounds in order, and the scale's top may be the larger number. NaN
    // would pass through the clamp, so it is sent to the lower bound.
    const float lo = nan_min(scale.top, scale.bottom), hi = nan_max(scale.top, scale.bottom);
    const float raw = scale.y_f32(start.value);
    const float y = std::isnan(raw) ? lo : std::clamp(raw, lo, hi);
    if (step_) {
      previous_y = std::floor(y) + 0.5f;
      path.move_to({std::floor(x(start)), previous_y});
    } else {
      path.move_to({x(start), y});
    }
  }
  for (std::size_t i = run.first; i < run.end; ++i) {
    const float px = x(series_[i]);
    const float py = scale.y_f32(series_[i].value);
    if (!step_) {
      path.empty() ? path.move_to({px, py}) : path.line_to({px, py});
      continue;
    }
    const float sx = std::floor(px) + 0.5f, sy = std::floor(py) + 0.5f;
    if (path.empty()) {
      path.move_to({sx, sy});
    } else {
      // Across at the old row, then up or down at the new x: from (10.5, 40.5), a point at (20.3,
      // 32.8) adds (20.5, 40.5) and (20.5, 32.5).
      path.line_to({sx, previous_y}).line_to({sx, sy});
    }
    previous_y = sy;
  }
  frame.stroke(path, color_);
}

void MarkerElement::draw(Surface& frame, const RowScale& scale,
                         const XView<IndexAxis>& view) const {
  if (series_.empty()) return;
  const float h = size_ * 0.5f;
  const auto x = x_of(view);
  Path path;
  for_each_visible(series_, x, view.left, view.right, searchable(ascending_, *view.axis),
                   [&](std::size_t i) {
                     const float cx = std::floor(x(series_[i])) + 0.5f;
                     const float cy = std::floor(scale.y_f32(series_[i].value));
                     // The corners lie h from the centre of a pixel, so a size of 6 reaches 3 each
                     // way; closing the path gives the outline its fourth side.
                     path.move_to({cx - h, cy + 0.5f})
                         .line_to({cx, cy + 0.5f - h})
                         .line_to({cx + h, cy + 0.5f})
                         .line_to({cx, cy + 0.5f + h})
                         .close();
                   });
  if (outline_)
    frame.stroke(path, color_);
  else
    frame.fill(path, color_);
}

}  // namespace chart
