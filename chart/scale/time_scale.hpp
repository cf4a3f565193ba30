#pragma once
// The marks of a candle chart's time band: a line of minor ticks and labels (years, quarters,
// months, days, hours or minutes) over a line of major ticks and labels (decades, years,
// months or days), chosen by the space a bar gets and aligned to the calendar of a fixed
// offset from UTC.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/axis.hpp"

namespace chart::scale::time {

// A date-time without a zone: seconds since 1970-01-01 00:00 in the chart's local calendar.
using LocalTime = std::int64_t;

enum class TimeTickKind : std::uint8_t {
  Years,
  Quarters,
  QuarterRanges,
  Months,
  Days,
  Hours,
  QuarterHours,
  FiveMinutes,
};

enum class MajorUnit : std::uint8_t { Decade, Year, Month, Day };

struct TimeMark {
  enum class Tag : std::uint32_t {
    Tick = 0,   // a labelled point tick
    Line = 1,   // a tick line on a boundary
    Label = 2,  // a label centred at x
  };
  Tag tag = Tag::Tick;
  float x = 0;
  std::string text;
  friend bool operator==(const TimeMark&, const TimeMark&) = default;
};

struct TimeMarks {
  std::vector<TimeMark> minor;  // first line of the band
  std::vector<TimeMark> major;  // second line
};

// Both lists; empty when `last` is not after `first` or the view leaves the calendar range.
TimeMarks time_axis_marks(const TimeAxis& axis, const XView<TimeAxis>& view);

// The granularity the space of one hour, day, month and year chooses (widths in pixels).
TimeTickKind choose_kind(float hour, float day, float month, float year);
// Moves an anchor onto the grid of 3-day and weekly bars.
LocalTime align_to_interval(LocalTime time, std::int64_t interval);
// The next minor tick after `time`; none when the period of its major unit has ended.
std::optional<LocalTime> next_tick(TimeTickKind kind, LocalTime time, std::int64_t interval);
// Label texts; minor labels before trimming.
std::string minor_label(TimeTickKind kind, LocalTime time);
std::string major_label(MajorUnit unit, LocalTime time);

}  // namespace chart::scale::time
