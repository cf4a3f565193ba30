#pragma once
// Where a row's value axis gets tick marks and labels. Linear rows get an evenly spaced run of
// round steps at least 30.1 pixels apart; logarithmic rows get the powers of ten, then extra
// digits within each decade while neighbours stay at least 20.07 pixels apart. The order of a
// list is the labels' priority.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "chart/row_scale.hpp"

namespace chart::scale::floating {

using Tick = std::pair<double, std::string>;

class FloatTicks {
 public:
  struct Linear {
    double start = 0;
    double end = 0;
    double step = 0;  // signed
    std::uint8_t decimals = 0;
  };
  struct List {
    std::vector<Tick> ticks;
  };

  explicit FloatTicks(Linear linear) : value(linear), current_(linear.start) {}
  explicit FloatTicks(List list) : value(std::move(list)) {}

  // The next (value, label); for a linear run the value is the label read back, so both agree.
  std::optional<Tick> next();

  std::variant<Linear, List> value;

 private:
  double current_ = 0;
  std::size_t taken_ = 0;
  bool stuck_ = false;  // the step no longer moves the current value
};

FloatTicks ticks(const RowScale& scale);

// All ticks of a row with how their values print: the run's decimals on a linear row, by
// magnitude on a logarithmic one, whose ticks come without text (the same text is printed
// from the value where a label is shown). A linear row of one value has no run to take its
// decimals from: each value is printed with the decimals it needs.
struct TickLabels {
  std::vector<Tick> ticks;
  bool by_magnitude = false;
  bool flat = false;
  std::uint8_t decimals = 0;
};
TickLabels tick_labels(const RowScale& scale);

// "Decimal count from n": clamp(4 - n, 0, 8) with a saturating subtraction.
std::uint8_t decimals_from(std::int32_t n);
// Fixed-point text with exactly `decimals` digits after the point, whatever the locale.
std::string fixed(double value, int decimals);
// The decimals of the shortest fixed text that reads back as `value` rounded to
// kMostNeededDecimals: 8.2 needs 1, 2e-8 needs 8, 1/3 needs 10, 5 and anything not finite none.
inline constexpr std::uint8_t kMostNeededDecimals = 10;
std::uint8_t needed_decimals(double value);

}  // namespace chart::scale::floating
