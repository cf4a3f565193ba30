#pragma once
// The 13 candle periods: saved names, request keys, labels and lengths, ordered by index.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

inline constexpr std::size_t kIntervalCount = 13;

// Every interval in index order.
inline constexpr std::array<Interval, kIntervalCount> kIntervals = {
    Interval::OneMinute,    Interval::ThreeMinute, Interval::FiveMinute, Interval::FifteenMinute,
    Interval::ThirtyMinute, Interval::OneHour,     Interval::TwoHour,    Interval::FourHour,
    Interval::SixHour,      Interval::TwelveHour,  Interval::OneDay,     Interval::ThreeDay,
    Interval::OneWeek};

// The saved names, in index order: the dashboard's file and `interval_name` read them here.
inline constexpr std::array<std::string_view, kIntervalCount> kIntervalNames = {
    "OneMinute", "ThreeMinute", "FiveMinute", "FifteenMinute", "ThirtyMinute", "OneHour", "TwoHour",
    "FourHour",  "SixHour",     "TwelveHour", "OneDay",        "ThreeDay",     "OneWeek"};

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
