// Prices and amounts are kept as integers of a market's smallest step, so their text is exact.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// Writes value × 10^-decimals with exactly `decimals` digits after the point ("0.07310").
void append_fixed(std::string& out, std::int64_t value, int decimals);
std::string fixed_text(std::int64_t value, int decimals);

// A double as decimal text with up to `decimals` digits, no exponent ("1234.5").
std::string decimal_text(double value, int decimals);

std::int64_t pow10(int exponent);

}  // namespace sim
