#pragma once
// The identifier of a market: decimal in REST paths and stream keys.
#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace data {

class DebugWriter;

struct MarketId {
  std::uint64_t value = 0;

  std::string to_string() const { return std::to_string(value); }
  friend auto operator<=>(const MarketId&, const MarketId&) = default;
};

// Debug form: Id(42).
void debug(DebugWriter&, const MarketId&);

}  // namespace data

template <>
struct std::hash<data::MarketId> {
  std::size_t operator()(const data::MarketId& id) const noexcept {
    // Ids are dense small numbers; mix them so that open-addressing maps spread them well.
    std::uint64_t x = id.value * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x ^ (x >> 32));
  }
};
