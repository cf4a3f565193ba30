/*
 * Draws volume or trade-amount records as vertical bars from the row of their value to the row of
 * 0, and reports their ranges and axis tag. The three draw methods differ only in the index range
 * they hand to draw_items, which skips records outside it or outside the view. Each record takes a
 * first or second paint: fills go out inside the loop, while outlines gather in one path per paint
 * and are stroked afterwards, over the fills.
 */
#include "chart/elements/bar_element.hpp"

#include <cmath>
#include <limits>

#include "chart/elements/visible_run.hpp"
#include "chart/numeric.hpp"

namespace chart {

namespace {

double value_of(const VolumeBar& bar) { return bar.volume; }
double value_of(const TickBar& bar) { return bar.amount; }

float x_of(const XView<TimeAxis>& view, const VolumeBar& bar) { return time_x(view, bar.time); }
float x_of(const XView<IndexAxis>& view, const TickBar& bar) { return index_x(view, bar.index); }

std::int64_t x_value(const VolumeBar& bar) { return bar.time; }
IndexX x_value(const TickBar& bar) { return {bar.index, bar.time}; }

// Whether a record takes the first paint (else the second).
template <class R>
bool first_paint(const BarColors& colors, const R& record) {
  if (std::holds_alternative<BarColors::Rising>(colors.value)) return record.rising;
  if (std::holds_alternative<BarColors::Sign>(colors.value)) {
    const double v = value_of(record);
    // NaN fails `v < 0`, so it needs its own test to join the negatives; 0 and -0 take the first
    // paint.
    return !(v < 0 || std::isnan(v));
  }
  return true;
}

const BarPaint& paint(const BarColors& colors, bool first) {
  // The spelled-out return type keeps the result a reference into `colors`; a deduced one would be
  // a copy, and the caller's reference would dangle.
  return std::visit(
      [&](const auto& mode) -> const BarPaint& {
        using Mode = std::decay_t<decltype(mode)>;
        if constexpr (std::is_same_v<Mode, BarColors::Single>)
          return mode.paint;
        else if constexpr (std::is_same_v<Mode, BarColors::Rising>)
          return first ? mode.rising : mode.falling;
        else
          return first ? mode.positive : mode.negative;
      },
      colors.value);
}

}  // namespace

template <class A>
void BarElement<A>::draw(Surface& frame, const RowScale& scale, const XView<A>& view) const {
  draw_items(frame, scale, view, 0, series_.size());
}

template <class A>
void BarElement<A>::draw_all_but_newest(Surface& frame, const RowScale& scale,
                                        const XView<A>& view) const {
  if (!series_.empty()) draw_items(frame, scale, view, 0, series_.size() - 1);
}

template <class A>
void BarElement<A>::draw_newest(Surface& frame, const RowScale& scale, const XView<A>& view) const {
  if (!series_.empty()) draw_items(frame, scale, view, series_.size() - 1, series_.size());
}

template <class A>
void BarElement<A>::draw_items(Surface& frame, const RowScale& scale, const XView<A>& view,
                               std::size_t begin, std::size_t end) const {
  if (series_.empty() || begin >= end) return;
  const float y0 = scale.row_of(0.0);
  // An odd width gives the bar a middle pixel: 4 becomes 5 with h = 2 on either side, and 0
  // becomes 1.
  const float w = width_ == 0 ? 1.0f : static_cast<float>(width_ % 2 == 1 ? width_ : width_ + 1);
  const float h = (w - 1) / 2;
  Path first_path, second_path;
  const auto x_of_record = [&](const Record& r) { return x_of(view, r); };
  for_each_visible(
      series_, x_of_record, view.left, view.right, searchable(ascending_, *view.axis),
      [&](std::size_t i) {
        if (i < begin || i >= end) return;
        const Record& record = series_[i];
        double v = value_of(record);
        // The bounds move only the drawn end, not the paint. A NaN value turns into the first
        // bound that is set.
        if (lower_) v = nan_max(v, *lower_);
        if (upper_) v = nan_min(v, *upper_);
        const float yv = scale.row_of(v);
        const float x = std::floor(x_of_record(record));
        const bool first = first_paint(colors_, record);
        Path& path = first ? first_path : second_path;
        if (w == 1) {
          path.move_to({x + 0.5f, yv}).line_to({x + 0.5f, y0});
          return;
        }
        // With x = 10 and h = 2 a one-pixel outline takes columns 8 to 12, and the fill starts at
        // 9 and is 3 wide. Rows yv = 20 and y0 = 50 leave a fill 29 high, from 21 to 49.
        path.move_to({x - h, yv + 0.5f})
            .line_to({x + h + 0.5f, yv + 0.5f})
            .line_to({x + h + 0.5f, y0 + 0.5f})
            .line_to({x - h + 0.5f, y0 + 0.5f})
            .line_to({x - h + 0.5f, yv});
        const std::optional<Color>& fill = paint(colors_, first).fill;
        const float height = std::fabs(yv - y0) - 1;
        if (fill && height > 0)
          frame.fill_rectangle({x - h + 1, nan_min(yv, y0) + 1}, {w - 2, height}, *fill);
      });
  if (const auto& stroke = paint(colors_, true).stroke) frame.stroke(first_path, *stroke);
  if (!std::holds_alternative<BarColors::Single>(colors_.value))
    if (const auto& stroke = paint(colors_, false).stroke) frame.stroke(second_path, *stroke);
}

template <class A>
std::optional<ValueRange> BarElement<A>::y_range(const XView<A>& view) const {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  double low = nan, high = nan;
  bool any = false;
  for_each_visible(
      series_, [&](const Record& r) { return x_of(view, r); }, view.left, view.right,
      searchable(ascending_, *view.axis),
      [&](std::size_t i) {
        const double v = value_of(series_[i]);
        any = true;
        low = nan_min(low, v);
        high = nan_max(high, v);
      });
  if (!any) return std::nullopt;
  // A bound replaces its end of the range instead of clamping it: values 5 to 9 with a lower bound
  // of 0 give 0 to 9.
  return ValueRange{lower_ ? *lower_ : low, upper_ ? *upper_ : high};
}

template <class A>
std::optional<XRange<typename A::X>> BarElement<A>::x_range() const {
  if (series_.empty()) return std::nullopt;
  return XRange<X>{x_value(series_.front()), x_value(series_.back())};
}

// Tags the last record's unbounded value, in view or not, in its bar's stroke colour; a paint
// without a stroke gives no label.
template <class A>
std::vector<ValueLabel> BarElement<A>::value_labels() const {
  if (series_.empty()) return {};
  const Record& last = series_.back();
  const auto& stroke = paint(colors_, first_paint(colors_, last)).stroke;
  if (!stroke) return {};
  return {ValueLabel{.value = value_of(last), .text = std::nullopt, .color = stroke}};
}

// The member bodies are in this source file, so a further axis type would need its own line here.
template class BarElement<TimeAxis>;
template class BarElement<IndexAxis>;

}  // namespace chart
