/*
 * Works out the lines, ticks and labels of a time band from the pixels that an hour, a day, a
 * month and a year take up. time_axis_marks picks a minor tick kind and its major unit, then walks
 * the major anchors from the right edge to the left. Builder::minor_ticks fills each period
 * between two anchors from left to right. Calendar steps are taken in local time, and Placement
 * turns them back into UTC for the x position. Both walks draw on one step budget, so their total
 * work is bounded.
 */
#include "chart/scale/time_scale.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "chart/numeric.hpp"
#include "chart/scale/calendar.hpp"

namespace chart::scale::time {

namespace {

constexpr float kLabelSize = 12;  // t: every width below is a multiple of it
// Local times this far from 1970 (about 31,000 years) are outside the calendar the band shows.
constexpr std::int64_t kCalendarLimit = 1'000'000'000'000;
// However odd the axis, the band never takes more steps than this.
constexpr int kStepBudget = 20000;

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Both limits are themselves outside.
bool in_calendar(std::int64_t t) { return t > -kCalendarLimit && t < kCalendarLimit; }

// Relies on the order of TimeTickKind: the kinds that label a span between two lines come first,
// up to Months. The others label a point.
bool is_boundary(TimeTickKind kind) { return kind <= TimeTickKind::Months; }

// For quarters, months and days the unit must match the period at whose end next_tick returns
// none, since the next period starts from its own major anchor.
MajorUnit major_unit(TimeTickKind kind) {
  switch (kind) {
    case TimeTickKind::Years:
      return MajorUnit::Decade;
    case TimeTickKind::Quarters:
    case TimeTickKind::QuarterRanges:
    case TimeTickKind::Months:
      return MajorUnit::Year;
    case TimeTickKind::Days:
      return MajorUnit::Month;
    default:
      return MajorUnit::Day;
  }
}

// Room for one minor label. Boundary kinds need a span wider than this; point kinds derive the
// distance between ticks from it.
float minor_width(TimeTickKind kind) {
  switch (kind) {
    case TimeTickKind::Years:
      return 2.5f * kLabelSize;
    case TimeTickKind::Quarters:
      return 1.5f * kLabelSize;
    case TimeTickKind::QuarterRanges:
      return 4.25f * kLabelSize;
    case TimeTickKind::Months:
      return 2.25f * kLabelSize;
    case TimeTickKind::Days:
      return 1.15f * kLabelSize;
    default:
      return 3.5f * kLabelSize;
  }
}

float major_width(MajorUnit unit) {
  switch (unit) {
    case MajorUnit::Decade:
      return 2.75f * kLabelSize;
    case MajorUnit::Year:
      return 2.5f * kLabelSize;
    case MajorUnit::Month:
      return 4.5f * kLabelSize;
    default:
      return 5 * kLabelSize;
  }
}

std::string two_digits(std::int64_t n) {
  std::string out = std::to_string(n);
  return n < 10 ? "0" + out : out;
}

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first major anchor of a unit, before alignment.
LocalTime major_start(MajorUnit unit, LocalTime anchor) {
  const CivilDate date = split(anchor).date;
  switch (unit) {
    case MajorUnit::Decade:
      // The integer division drops the last digit of the year: 1995 becomes 1990.
      return join({date.year / 10 * 10, 1, 1}, 0);
    case MajorUnit::Year:
      return join({date.year, 1, 1}, 0);
    case MajorUnit::Month:
      return join({date.year, date.month, 1}, 0);
    default:
      // The caller's anchor is already a local midnight, so a day needs no further rounding.
      return anchor;
  }
}

// The major anchor before `time` (an unaligned anchor), before alignment.
LocalTime earlier_major(MajorUnit unit, LocalTime time) {
  const CivilDate date = split(time).date;
  switch (unit) {
    case MajorUnit::Decade:
      return join({date.year - 10, 1, 1}, 0);
    case MajorUnit::Year:
      return join({date.year - 1, 1, 1}, 0);
    case MajorUnit::Month:
      // January has to wrap by hand, as month 0 is not a date that join can take.
      return date.month == 1 ? join({date.year - 1, 12, 1}, 0)
                             : join({date.year, date.month - 1, 1}, 0);
    default:
      return time - kSecondsPerDay;
  }
}

// Positions of one draw: bar slots of the axis, in pixels.
struct Placement {
  // Borrowed, so a Placement and the Builder that copies it must not outlive the view.
  const XView<TimeAxis>& view;
  std::int32_t time_offset;
  float shift_c;  // c: half a bar for boundary kinds
  float unix_x(std::int64_t unix) const { return time_x(view, unix); }
  // Local time is UTC plus the offset, so the offset comes off before the axis is asked.
  float x(LocalTime t) const { return unix_x(t - time_offset); }
  float tick_x(LocalTime t) const { return x(t) - shift_c; }
};

struct Builder {
  TimeTickKind kind;
  std::int64_t interval;
  Placement at;
  float w;
  // Shared by all the minor_ticks calls and the major walk of one draw; it is not reset between
  // periods.
  int budget = kStepBudget;
  bool spend() { return --budget >= 0; }

  void label(std::vector<TimeMark>& out, float x, LocalTime t) const {
    out.push_back({TimeMark::Tag::Label, x, trim(minor_label(kind, t))});
  }

  // Adds the marks of one major period that begins at `start`, clipped to lo and hi. previous_x is
  // the position of that beginning, and hi is the next major line or the right edge of the view.
  void minor_ticks(std::vector<TimeMark>& out, LocalTime start, float previous_x, float lo,
                   float hi) {
    if (is_boundary(kind)) {
      LocalTime current = start;
      // previous and l are the left and right edges of the current span. When next_tick has none,
      // the span runs to hi, and the loop ends after it.
      float previous = previous_x;
      std::optional<LocalTime> next = next_tick(kind, start, interval);
      LocalTime following = next.value_or(start);
      float l = next ? at.tick_x(*next) : hi;
      while (hi > previous && spend()) {
        // The label is centred on the visible part of the span. With months w is 27: a span from
        // 100 to 140 cut at lo = 110 leaves 30 pixels and gets its label at 125.
        const float r = std::fmin(hi, l), n = std::fmax(lo, previous);
        if (r - n > w) label(out, (r + n) / 2, current);
        current = following;
        // A line within a label size of hi is left out, so that it does not crowd the edge or the
        // major line there.
        if (lo <= l && l < hi - kLabelSize) out.push_back({TimeMark::Tag::Line, l, {}});
        previous = l;
        next = next_tick(kind, current, interval);
        if (next) {
          following = *next;
          l = at.tick_x(*next);
        } else {
          l = hi;
        }
      }
      return;
    }
    LocalTime current = start;
    float x = at.x(start);
    // Starts far enough back that the first tick passes the distance test below.
    float previous = previous_x - 3 * w;
    while (hi > x && spend()) {
      // For days w is 13.8, so ticks stand at least 20.7 pixels apart. The margin of w before hi
      // leaves room for the first tick of the period to the right, which that period adds itself.
      if (x - previous >= 1.5f * w && x >= lo + 0.5f * w && x <= hi - w) {
        out.push_back({TimeMark::Tag::Tick, x, {}});
        label(out, x, current);
        // Moves only when a tick is placed, so distances are measured between shown ticks and not
        // between candidates.
        previous = x;
      }
      const std::optional<LocalTime> next = next_tick(kind, current, interval);
      if (!next) break;
      current = *next;
      x = at.x(current);
    }
  }
};

}  // namespace

// The tests run from coarse to fine and the first match wins. A day of 8 pixels makes a month 240
// and a year 2920, which passes over the first four tests and gives Days.
TimeTickKind choose_kind(float hour, float day, float month, float year) {
  if (year < 144) return TimeTickKind::Years;
  if (year < 288) return TimeTickKind::Quarters;
  if (year < 405) return TimeTickKind::QuarterRanges;
  if (month < 135) return TimeTickKind::Months;
  if (day < 168) return TimeTickKind::Days;
  if (hour < 336) return TimeTickKind::Hours;
  if (hour < 672) return TimeTickKind::QuarterHours;
  return TimeTickKind::FiveMinutes;
}

LocalTime align_to_interval(LocalTime time, std::int64_t interval) {
  if (interval == 3 * kSecondsPerDay) {
    // A time on day 4 has a remainder of one day and moves forward to day 6.
    const std::int64_t r = time % interval;
    return r == 0 ? time : time + (interval - r);
  }
  if (interval == 7 * kSecondsPerDay) {
    const std::int64_t days = floor_div(time, kSecondsPerDay);
    const CivilTime civil = split(time);
    // For a time on the 1st of a month this is the month's first Monday: a Wednesday has weekday
    // 2, giving 1 + 5 = 6. The % 7 keeps a 1st that is a Monday in place.
    const unsigned day = 1 + (7 - weekday(days)) % 7;
    return join({civil.date.year, civil.date.month, day}, civil.second_of_day);
  }
  return time;
}

std::optional<LocalTime> next_tick(TimeTickKind kind, LocalTime time, std::int64_t interval) {
  const CivilTime civil = split(time);
  const CivilDate& date = civil.date;
  switch (kind) {
    case TimeTickKind::Years:
      // Years have no end of their own here, nor do the hour and minute kinds below; the caller
      // stops them at its right limit.
      return join({date.year + 1, 1, 1}, civil.second_of_day);
    case TimeTickKind::Quarters:
    case TimeTickKind::QuarterRanges:
      // From October on, the next quarter belongs to the following year, which has its own major
      // anchor.
      if (date.month + 3 > 12) return std::nullopt;
      return join({date.year, date.month + 3, 1}, civil.second_of_day);
    case TimeTickKind::Months:
      if (date.month + 1 > 12) return std::nullopt;
      return join({date.year, date.month + 1, 1}, civil.second_of_day);
    case TimeTickKind::Days: {
      // Bars of several days step by whole bars. Bars shorter than a day divide to 0, which would
      // never advance, so the step is at least 1.
      const std::int64_t step = std::max<std::int64_t>(interval / kSecondsPerDay, 1);
      const std::int64_t day = date.day + step;
      if (day > days_in_month(date.year, date.month)) return std::nullopt;
      return join({date.year, date.month, static_cast<unsigned>(day)}, civil.second_of_day);
    }
    case TimeTickKind::Hours:
      return time + 3600;
    case TimeTickKind::QuarterHours:
      return time + 900;
    case TimeTickKind::FiveMinutes:
      return time + 300;
  }
  return std::nullopt;
}

std::string minor_label(TimeTickKind kind, LocalTime time) {
  const CivilTime civil = split(time);
  const CivilDate& date = civil.date;
  switch (kind) {
    case TimeTickKind::Years:
      return std::to_string(date.year);
    case TimeTickKind::Quarters:
      return "Q" + std::to_string((date.month - 1) / 3 + 1);
    case TimeTickKind::QuarterRanges:
      // The second index is two months after the first: January is index 0 and gives index 2, "Jan
      // - Mar".
      return std::string(kMonths[date.month - 1]) + " - " + kMonths[(date.month + 1) % 12];
    case TimeTickKind::Months:
      return kMonths[date.month - 1];
    case TimeTickKind::Days:
      // The leading space evens out one-digit and two-digit days; Builder::label trims it off
      // again.
      return (date.day < 10 ? " " : "") + std::to_string(date.day);
    default: {
      const std::int64_t hour = civil.second_of_day / 3600;
      const std::int64_t minute = civil.second_of_day / 60 % 60;
      return (hour < 10 ? " " : "") + std::to_string(hour) + ":" + two_digits(minute);
    }
  }
}

std::string major_label(MajorUnit unit, LocalTime time) {
  const CivilDate date = split(time).date;
  switch (unit) {
    // The year is written as given, so `time` must lie in the first year of its decade, as the
    // anchors from major_start do.
    case MajorUnit::Decade:
      return std::to_string(date.year) + "s";
    case MajorUnit::Year:
      return std::to_string(date.year);
    case MajorUnit::Month:
      return std::string(kMonths[date.month - 1]) + " " + std::to_string(date.year);
    default:
      return std::to_string(date.year) + "-" + two_digits(date.month) + "-" + two_digits(date.day);
  }
}

TimeMarks time_axis_marks(const TimeAxis& axis, const XView<TimeAxis>& view) {
  TimeMarks marks;
  if (view.last <= view.first) return marks;
  const float g = axis.body_width + axis.gap;
  // Bars of no width or no duration would never move a tick along.
  if (!(g > 0) || !std::isfinite(g) || axis.interval <= 0) return marks;

  // The number of whole bars that fit across the view; the left end of the time range lies this
  // many bars before the right end.
  const std::int64_t n = saturating_cast<std::int64_t>(std::floor((view.right - view.left) / g));
  const std::int64_t base = saturating_sub(view.last, axis.shift);
  // The saturating arithmetic keeps extreme axis values from wrapping round to a plausible date,
  // and the range check below turns away what is too far out.
  const std::int64_t end_unix = saturating_add(base, saturating_mul(axis.offset, axis.interval));
  const std::int64_t start_unix =
      saturating_add(base, saturating_mul(saturating_sub(axis.offset, n), axis.interval));
  if (!in_calendar(start_unix) || !in_calendar(end_unix)) return marks;
  const LocalTime start = start_unix + axis.time_offset;
  const LocalTime end = end_unix + axis.time_offset;
  // Local midnight at or before the right end; floor_div keeps this true before 1970.
  const LocalTime anchor = floor_div(end, kSecondsPerDay) * kSecondsPerDay;

  Placement at{view, axis.time_offset, 0};
  const std::int64_t a = anchor - axis.time_offset;
  // Widths are measured at the anchor, with a month taken as 30 days and a year as 365.
  const auto width = [&](std::int64_t d) { return at.unix_x(a + d) - at.unix_x(a); };
  const TimeTickKind kind = choose_kind(width(3600), width(86400), width(2592000), width(31536000));
  const MajorUnit unit = major_unit(kind);
  // Must be set before the Builder is made, because that takes a copy of `at`.
  at.shift_c = is_boundary(kind) ? g / 2 : 0;
  const float w = minor_width(kind), big = major_width(unit);
  Builder builder{kind, axis.interval, at, w};

  // The unaligned anchor is kept beside the aligned one because alignment moves 3-day anchors
  // forward: a day back from an aligned day 6 is day 5, which would align to day 6 again.
  LocalTime unaligned = major_start(unit, anchor);
  LocalTime m = align_to_interval(unaligned, axis.interval);
  float xm = at.tick_x(m);
  // The period began before the view, so its one label goes in the middle of the whole band.
  if (m < start) {
    marks.major.push_back(
        {TimeMark::Tag::Label, (view.left + view.right) / 2, major_label(unit, m)});
  } else if (view.right - xm > big) {
    marks.major.push_back({TimeMark::Tag::Label, (xm + view.right) / 2, major_label(unit, m)});
  }
  builder.minor_ticks(marks.minor, m, xm, view.left, view.right);
  // Each pass draws the line at xm, steps back one period and fills the stretch between the two
  // anchors, until an anchor falls left of the view.
  while (xm >= view.left && builder.spend()) {
    marks.major.push_back({TimeMark::Tag::Line, xm, {}});
    // minor_ticks leaves out the line at either end of its period, so it is added here. Point
    // kinds put a tick at the anchor instead.
    if (is_boundary(kind)) marks.minor.push_back({TimeMark::Tag::Line, xm, {}});
    unaligned = earlier_major(unit, unaligned);
    if (!in_calendar(unaligned)) break;
    const LocalTime earlier = align_to_interval(unaligned, axis.interval);
    const float xe = at.tick_x(earlier);
    // A period cut by the left edge is labelled over its visible part. With years `big` is 30: xe
    // = -50, a left edge of 0 and xm = 40 put the label at 20.
    const float left_end = std::fmax(xe, view.left);
    if (xm - left_end > big)
      marks.major.push_back(
          {TimeMark::Tag::Label, (left_end + xm) / 2, major_label(unit, earlier)});
    builder.minor_ticks(marks.minor, earlier, xe, view.left, xm);
    m = earlier;
    xm = xe;
  }
  return marks;
}

}  // namespace chart::scale::time
