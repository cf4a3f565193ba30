#pragma once
// What every chart element answers: whether it holds anything, the x and y ranges it covers,
// its drawing and the labels it wants on the value axis.
#include <optional>
#include <string>
#include <vector>

#include "chart/axis.hpp"
#include "chart/row_scale.hpp"
#include "chart/surface.hpp"

namespace chart {

struct ValueRange {
  double low = 0;
  double high = 0;
  friend constexpr bool operator==(const ValueRange&, const ValueRange&) = default;
};

template <class X>
struct XRange {
  X first{};
  X last{};
  friend constexpr bool operator==(const XRange&, const XRange&) = default;
};

// A label an element asks for on the value axis.
struct ValueLabel {
  double value = 0;
  std::optional<std::string> text;  // none: the axis prints the value
  std::optional<Color> color;       // a colour makes it a tag
};

template <class A>
class ChartElement {
 public:
  using X = typename A::X;
  virtual ~ChartElement() = default;

  virtual void draw(Surface& frame, const RowScale& scale, const XView<A>& view) const = 0;
  // The same items in two parts, for a chart whose newest item changes on its own (the candle
  // still forming): all but the newest, and the newest alone, so that a change of the newest
  // redraws only it. An element that answers false draws everything in the first part.
  virtual bool draws_newest_apart() const { return false; }
  virtual void draw_all_but_newest(Surface& frame, const RowScale& scale,
                                   const XView<A>& view) const {
    draw(frame, scale, view);
  }
  virtual void draw_newest(Surface&, const RowScale&, const XView<A>&) const {}
  // Lowest and highest value among the items inside the view; none when no item is.
  virtual std::optional<ValueRange> y_range(const XView<A>& view) const = 0;
  // x of the first and the last item; none exactly when the series is empty.
  virtual std::optional<XRange<X>> x_range() const = 0;
  virtual bool is_empty() const = 0;
  virtual std::vector<ValueLabel> value_labels() const = 0;
};

}  // namespace chart
