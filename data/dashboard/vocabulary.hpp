#pragma once
// The market vocabulary the saved dashboard is built from. Stand-in until the market-data
// library's own types are available.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <charconv>
#include <expected>
#include <string>
#include <string_view>

namespace dashboard {

using MarketId = std::uint64_t;

enum class Interval : std::uint8_t {
  OneMinute, ThreeMinute, FiveMinute, FifteenMinute, ThirtyMinute, OneHour, TwoHour, FourHour,
  SixHour, TwelveHour, OneDay, ThreeDay, OneWeek
};

struct Float {
  double value = 0;
  std::uint8_t precision = 0;
  static std::expected<Float, std::string> from_str(std::string_view text) {
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
      negative = body[0] == '-';
      body.remove_prefix(1);
    }
    double value = 0;
    if (body == "inf") value = INFINITY;
    else if (body == "NaN") value = NAN;
    else {
      if (body.empty() || body[0] == '+' || body[0] == '-') return std::unexpected("invalid float literal");
      auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
      if (end != body.data() + body.size() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return std::unexpected("invalid float literal");
    }
    if (negative) value = -value;
    std::uint8_t precision = 0;
    if (auto dot = text.rfind('.'); dot != std::string_view::npos) {
      std::size_t count = text.size() - dot - 1;
      precision = count >= 256 ? 0 : static_cast<std::uint8_t>(std::min<std::size_t>(count, 8));
    }
    return Float{value, precision};
  }
  std::string fmt() const {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[400];
    int n = std::snprintf(buffer, sizeof buffer, "%.*f", int(precision), value == 0 ? 0.0 : value);
    return std::string(buffer, n);
  }
  bool operator==(const Float&) const = default;
};

}  // namespace dashboard
