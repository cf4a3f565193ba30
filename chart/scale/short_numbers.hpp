#pragma once
// Values too wide for a value axis written short: thousands as K, millions as M, billions as B,
// trillions as T and larger powers of a thousand as e15, e18 and so on ("12.35T", "2.5B").
#include <cstdint>
#include <span>
#include <string>

namespace chart::scale::floating {

// A power of a thousand, 10^exponent, with the decimals written after dividing by it.
struct ShortForm {
  std::int32_t exponent = 0;  // 3, 6, 9 …; 0 for none: values below a thousand have no short form
  std::uint8_t decimals = 0;
};

// The form for one value (two decimals: "8.77T"); none below a thousand or not finite.
ShortForm short_form(double value);
// One form for a row of ticks: the unit of the largest, with the decimals that tell them apart
// (at most three); none when every tick is below a thousand.
ShortForm short_form(std::span<const double> ticks);
// `value` in `form`; zero reads "0" whatever the unit.
std::string short_text(double value, ShortForm form);

}  // namespace chart::scale::floating
