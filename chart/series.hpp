#pragma once
// The series records the chart's elements draw. The visualizations build and own them; the
// chart only reads them, in the order they are kept.
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace chart {

// The date and time of a tick (UTC, nanoseconds).
using TickTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// One candle of a candle chart's price series.
struct CandleBar {
  std::int64_t time = 0;  // open time, Unix seconds; the candle's x
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
  friend constexpr bool operator==(const CandleBar&, const CandleBar&) = default;
};

// One bar of a candle chart's volume series, one per candle.
struct VolumeBar {
  std::int64_t time = 0;  // the candle's open time, Unix seconds
  double volume = 0;      // the candle's base volume
  bool rising = false;    // selects the bar's colour pair
  friend constexpr bool operator==(const VolumeBar&, const VolumeBar&) = default;
};

// One point of a tick chart's line or marker series.
struct TickPoint {
  std::uint64_t index = 0;  // tick position on the horizontal axis
  TickTime time{};
  double value = 0;
  friend constexpr bool operator==(const TickPoint&, const TickPoint&) = default;
};

// One bar of a tick chart's trade-amount series.
struct TickBar {
  std::uint64_t index = 0;
  TickTime time{};
  double amount = 0;
  bool rising = true;
  friend constexpr bool operator==(const TickBar&, const TickBar&) = default;
};

// A series an element borrows, with what its builder knows of its order. `ascending`: no item's
// x is below the one before it, so the visible items can be found by halving. Any other series
// (candles keep the order the server sent them in) is scanned item by item.
template <class T>
struct Series {
  std::span<const T> items;
  bool ascending = false;

  Series() = default;
  Series(std::span<const T> all, bool in_order = false) : items(all), ascending(in_order) {}
  Series(const std::vector<T>& all, bool in_order = false)
      : items(all.data(), all.size()), ascending(in_order) {}
};

}  // namespace chart
