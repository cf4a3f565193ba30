#pragma once
// The vertical mapping of one row for one draw pass.
#include <cstdint>

namespace chart {

struct RowScale {
  double min = 0;
  double max = 0;
  double scale = 0;    // pixels per value unit (per decade when logarithmic); 0 when not finite
  double inverse = 0;  // 1 / scale; 0 when not finite
  float bottom = 0;    // y of the lower edge
  float top = 0;       // y of the upper edge
  float padding = 0;   // signed: -p for a row of positive height with max > min; half the
                       // height for a flat row (min = max), whose value sits in the middle
  bool logarithmic = false;

  // y of a value before any rounding: (bottom + padding) in f32, widened, plus scale x d(v).
  double y(double value) const;
  // y narrowed to single precision.
  float y_f32(double value) const { return static_cast<float>(y(value)); }
  // The whole pixel row of a value, as elements draw it.
  float row_of(double value) const;
  // The value at pixel row y.
  double value_at(double y) const;

  friend constexpr bool operator==(const RowScale&, const RowScale&) = default;
};

// The scale of a row spanning `top` to `bottom` over [min, max].
RowScale make_row_scale(double min, double max, float top, float bottom, float max_padding,
                        bool logarithmic);

}  // namespace chart
