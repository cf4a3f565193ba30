/*
 * Answers questions about a candle period from two tables indexed by the enumerator's value, and
 * turns text back into a period by scanning those same tables, so both directions agree.
 */
#include "data/interval.hpp"

namespace data {
namespace {

struct IntervalInfo {
  std::string_view key;
  std::string_view label;
  std::int64_t seconds;
};

// Rows must keep the enumerators' order, since position alone links them: FourHour is index 7 and
// reads 14400 seconds.
constexpr auto kInfo = std::to_array<IntervalInfo>({
    {"1m", "1M", 60},
    {"3m", "3M", 180},
    {"5m", "5M", 300},
    {"15m", "15M", 900},
    {"30m", "30M", 1800},
    {"1h", "1H", 3600},
    {"2h", "2H", 7200},
    {"4h", "4H", 14400},
    {"6h", "6H", 21600},
    {"12h", "12H", 43200},
    {"1d", "1D", 86400},
    {"3d", "3D", 259200},
    {"1w", "1W", 604800},
});
// Catches a missing or extra row, but not two rows swapped.
static_assert(kInfo.size() == kIntervalCount, "every interval needs its key, label and length");

}  // namespace

std::string_view interval_name(Interval i) { return kIntervalNames[interval_index(i)]; }
std::string_view interval_key(Interval i) { return kInfo[interval_index(i)].key; }
std::string_view label(Interval i) { return kInfo[interval_index(i)].label; }
std::int64_t interval_seconds(Interval i) { return kInfo[interval_index(i)].seconds; }

// Labels are not searched, so "1m" gives OneMinute while "1M" gives none.
std::optional<Interval> interval_from_key(std::string_view text) {
  for (Interval i : kIntervals)
    if (kInfo[interval_index(i)].key == text) return i;
  return std::nullopt;
}

std::optional<Interval> interval_from_name(std::string_view text) {
  for (Interval i : kIntervals)
    if (kIntervalNames[interval_index(i)] == text) return i;
  return std::nullopt;
}

}  // namespace data
