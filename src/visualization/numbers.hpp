#pragma once
// Decimal counts, text sizes and column maxima shared by the pane bodies.
#include <cstdint>
#include <string>

#include "data/float.hpp"

namespace visualization {

// Decimals of a displayed price: 2 from 1 up (and for NaN), 0 for 0, otherwise enough for four
// significant digits, and 0 when that would pass 15.
unsigned price_decimals(double x);

// Decimals of a table column whose largest value is `largest`: about six significant digits,
// never more than `cap` (the largest precision the column's values carry).
unsigned column_decimals(double largest, unsigned cap);

// A text size computed as a number times a pane's scale, saturated to the 16-bit size the
// toolkit takes: NaN and negatives give 0, more than 65535 gives 65535, others are truncated.
std::uint16_t saturate_text_size(float size);

// A double as a float for geometry: beyond the float range it becomes the infinity of its sign
// (a plain conversion would be undefined there), so the renderer skips it.
float to_f32(double value);

// 10 to the power `decimals`: the size of a price's last decimal is 1 / decimal_scale. Counts past
// the decimals a double holds exactly are taken as that many.
double decimal_scale(unsigned decimals);

// `format_float` with the separators every pane body uses.
std::string format_number(double value, unsigned decimals);

// A single price shown on its own (a last trade, a best bid or ask): in the decimals it came with,
// and never fewer than `price_decimals` gives, so that a last price and the quotes beside it
// agree and two prices one tick apart never read the same.
std::string price_text(const data::Float& price);

// Keeps the larger; a NaN current value is replaced, as nothing is greater than or equal to it.
template <class T>
void keep_largest(T& current, T candidate) {
  if (!(current >= candidate)) current = candidate;
}

}  // namespace visualization
