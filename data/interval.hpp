#pragma once
// The 13 candle periods: saved names, request keys, labels and lengths, ordered by index.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "data/enum_count.hpp"

namespace data {

enum class Interval : std::uint8_t {
  OneMinute,
  ThreeMinute,
  FiveMinute,
  FifteenMinute,
  ThirtyMinute,
  OneHour,
  TwoHour,
  FourHour,
  SixHour,
  TwelveHour,
  OneDay,
  ThreeDay,
  OneWeek,
};

inline constexpr std::size_t kIntervalCount = enumerator_count<Interval>();

// Every interval in index order.
inline constexpr auto kIntervals = std::to_array<Interval>(
    {Interval::OneMinute, Interval::ThreeMinute, Interval::FiveMinute, Interval::FifteenMinute,
     Interval::ThirtyMinute, Interval::OneHour, Interval::TwoHour, Interval::FourHour,
     Interval::SixHour, Interval::TwelveHour, Interval::OneDay, Interval::ThreeDay,
     Interval::OneWeek});

// The saved names, in index order: the dashboard's file and `interval_name` read them here.
inline constexpr auto kIntervalNames = std::to_array<std::string_view>(
    {"OneMinute", "ThreeMinute", "FiveMinute", "FifteenMinute", "ThirtyMinute", "OneHour",
     "TwoHour", "FourHour", "SixHour", "TwelveHour", "OneDay", "ThreeDay", "OneWeek"});
// Sized by their entries, so that an interval added without its entries does not compile.
static_assert(kIntervals.size() == kIntervalCount && kIntervalNames.size() == kIntervalCount);

constexpr std::size_t interval_index(Interval interval) {
  return static_cast<std::size_t>(interval);
}

// Saved form ("OneMinute"), request/reply key ("1m"), label ("1M"), length in seconds (60).
std::string_view interval_name(Interval);
std::string_view interval_key(Interval);
std::string_view label(Interval);
std::int64_t interval_seconds(Interval);

// Exact, case-sensitive matches; anything else gives none.
std::optional<Interval> interval_from_key(std::string_view key);
std::optional<Interval> interval_from_name(std::string_view name);

}  // namespace data
