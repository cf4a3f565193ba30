#pragma once
// The plain records of the chart series that the pane bodies derive from market data.
#include <cstdint>

#include "data/timestamp.hpp"

namespace visualization {

struct CandleBar {
  std::int64_t time = 0;  // open time, Unix seconds
  double open = 0, high = 0, low = 0, close = 0;
  friend bool operator==(const CandleBar&, const CandleBar&) = default;
};

struct VolumeBar {
  std::int64_t time = 0;
  double volume = 0;
  bool rising = false;
  friend bool operator==(const VolumeBar&, const VolumeBar&) = default;
};

struct TickPoint {
  std::uint64_t index = 0;
  data::Timestamp time;
  double value = 0;
  friend bool operator==(const TickPoint&, const TickPoint&) = default;
};

struct TickBar {
  std::uint64_t index = 0;
  data::Timestamp time;
  double amount = 0;
  bool rising = true;
  friend bool operator==(const TickBar&, const TickBar&) = default;
};

}  // namespace visualization
