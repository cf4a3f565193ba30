// Calendar arithmetic, tick steps, labels and the marks of the time band.
#include "chart/scale/time_scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "chart/scale/calendar.hpp"

namespace chart::scale::time {
namespace {

// Hour and minute are folded into seconds of the day, so at(2021, 1, 4, 0, 15) lies 900 seconds
// after that day's midnight.
LocalTime at(std::int64_t y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
  return join({y, m, d}, hour * 3600 + minute * 60);
}

TEST(Calendar, DaysAndDatesRoundTrip) {
  struct Case {
    CivilDate date;
    std::int64_t days;
    unsigned weekday;  // Monday 0
  };
  // Days before 1970 need a remainder that rounds down: day 0 is a Thursday, so the weekday is
  // (days + 3) mod 7, and for -25508 a truncating remainder would give -4 where 3 is expected.
  // 2000 is a leap century year and 1900 a common one.
  const Case cases[] = {
      {{1970, 1, 1}, 0, 3},    {{2000, 2, 29}, 11016, 1}, {{2021, 1, 12}, 18639, 1},
      {{1969, 12, 31}, -1, 2}, {{1900, 3, 1}, -25508, 3}, {{2400, 12, 31}, 157419, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(days_from_civil(c.date), c.days);
    EXPECT_EQ(civil_from_days(c.days), c.date);
    EXPECT_EQ(weekday(c.days), c.weekday);
  }
  EXPECT_EQ(days_in_month(2024, 2), 29u);
  EXPECT_EQ(days_in_month(2100, 2), 28u);
}

TEST(AlignToInterval, ThreeDayGridAndFirstMonday) {
  struct Case {
    LocalTime in;
    std::int64_t interval;
    LocalTime out;
  };
  // The interval decides the rule: 259200 seconds is three days and moves up to the next multiple,
  // while 604800, a week, moves up to the next Monday. A time that already fits stays put.
  const Case cases[] = {
      {86400, 259200, 259200},                       // forward to the grid
      {259200 * 7, 259200, 259200 * 7},              // already on it
      {at(2021, 1, 1), 604800, at(2021, 1, 4)},      // Friday: Monday the 4th
      {at(2021, 2, 1), 604800, at(2021, 2, 1)},      // a Monday stays
      {at(2020, 3, 1), 604800, at(2020, 3, 2)},      // Sunday
      {at(2021, 1, 1, 5), 3600, at(2021, 1, 1, 5)},  // other intervals: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(align_to_interval(c.in, c.interval), c.out);
  }
}

TEST(NextTick, StepsWithinTheMajorPeriod) {
  struct Case {
    TimeTickKind kind;
    LocalTime from;
    std::int64_t interval;
    std::optional<LocalTime> next;
  };
  // An empty result means the next step would leave the major period: a weekly step from 25
  // January would land on 1 February, so Days stops there. Years goes to 1 January 2022 even when
  // it starts from Monday 4 January.
  const Case cases[] = {
      {TimeTickKind::Years, at(2021, 1, 4), 604800, at(2022, 1, 1)},
      {TimeTickKind::Quarters, at(2021, 7, 1), 86400, at(2021, 10, 1)},
      {TimeTickKind::QuarterRanges, at(2021, 10, 1), 86400, std::nullopt},
      {TimeTickKind::Months, at(2021, 11, 1), 86400, at(2021, 12, 1)},
      {TimeTickKind::Months, at(2021, 12, 1), 86400, std::nullopt},
      {TimeTickKind::Days, at(2021, 1, 30), 3600, at(2021, 1, 31)},
      {TimeTickKind::Days, at(2021, 1, 31), 3600, std::nullopt},
      {TimeTickKind::Days, at(2021, 1, 4), 259200, at(2021, 1, 7)},
      {TimeTickKind::Days, at(2021, 1, 25), 604800, std::nullopt},
      {TimeTickKind::Days, at(2021, 1, 4), 604800, at(2021, 1, 11)},
      {TimeTickKind::Hours, at(2021, 1, 4, 23), 60, at(2021, 1, 5)},
      {TimeTickKind::QuarterHours, at(2021, 1, 4), 60, at(2021, 1, 4, 0, 15)},
      {TimeTickKind::FiveMinutes, at(2021, 1, 4), 60, at(2021, 1, 4, 0, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.kind) << " " << c.from);
    EXPECT_EQ(next_tick(c.kind, c.from, c.interval), c.next);
  }
}

TEST(Labels, EnglishMonthsAndFixedPatterns) {
  EXPECT_EQ(minor_label(TimeTickKind::Years, at(2021, 1, 1)), "2021");
  EXPECT_EQ(minor_label(TimeTickKind::Quarters, at(2021, 7, 1)), "Q3");
  EXPECT_EQ(minor_label(TimeTickKind::QuarterRanges, at(2021, 1, 1)), "Jan - Mar");
  EXPECT_EQ(minor_label(TimeTickKind::QuarterRanges, at(2021, 10, 1)), "Oct - Dec");
  EXPECT_EQ(minor_label(TimeTickKind::Months, at(2021, 2, 1)), "Feb");
  // One-digit days and hours are padded with a space to two places.
  EXPECT_EQ(minor_label(TimeTickKind::Days, at(2021, 2, 5)), " 5");
  EXPECT_EQ(minor_label(TimeTickKind::Days, at(2021, 2, 15)), "15");
  EXPECT_EQ(minor_label(TimeTickKind::Hours, at(2021, 2, 5, 9, 5)), " 9:05");
  EXPECT_EQ(minor_label(TimeTickKind::FiveMinutes, at(2021, 2, 5, 13, 55)), "13:55");
  EXPECT_EQ(major_label(MajorUnit::Decade, at(2020, 1, 6)), "2020s");
  EXPECT_EQ(major_label(MajorUnit::Year, at(2021, 1, 1)), "2021");
  EXPECT_EQ(major_label(MajorUnit::Month, at(2021, 1, 1)), "Jan 2021");
  EXPECT_EQ(major_label(MajorUnit::Day, at(2021, 1, 12)), "2021-01-12");
}

TEST(ChooseKind, FirstMatchingWidth) {
  struct Case {
    float hour, day, month, year;
    TimeTickKind kind;
  };
  // The widths are pixels per hour, day, month and year. The rows for real bars count 30 days to a
  // month and 365 to a year: daily bars at 5 pixels give 150 and 1825, and minute bars at 49
  // pixels give 60 * 49 = 2940 per hour.
  const Case cases[] = {
      {0, 0, 0, 143, TimeTickKind::Years},
      {0, 0, 0, 287, TimeTickKind::Quarters},
      {0, 0, 0, 404, TimeTickKind::QuarterRanges},
      {0, 0, 120, 1460, TimeTickKind::Months},
      {0, 5, 150, 1825, TimeTickKind::Days},   // daily bars at 5 px
      {1, 24, 720, 8760, TimeTickKind::Days},  // hourly bars at 1 px
      {300, 7200, 1e6, 1e7, TimeTickKind::Hours},
      {600, 1e4, 1e6, 1e7, TimeTickKind::QuarterHours},
      {2940, 1e5, 1e6, 1e7, TimeTickKind::FiveMinutes},  // minute bars at 49 px
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hour << " " << c.day << " " << c.month << " " << c.year);
    EXPECT_EQ(choose_kind(c.hour, c.day, c.month, c.year), c.kind);
  }
}

// A 1100-pixel view ending at the bar of last. The expected positions rely on that bar's centre
// lying half a spacing inside the right edge, at 1075.5 for a spacing of 49.
struct Band {
  TimeAxis axis;
  XView<TimeAxis> view;
  Band(std::int64_t interval, float spacing, std::int64_t last, std::int32_t time_offset = 0)
      : axis{.interval = interval,
             .shift = 0,
             .body_width = spacing,
             .gap = 0,
             .offset = 0,
             .time_offset = time_offset},
        view{.axis = &axis,
             .first = last - 1000 * interval,
             .last = last,
             .left = 0,
             .right = 1100} {}
  // view.axis points at this object's own axis, so a copy's view would still point into the
  // original.
  Band(const Band&) = delete;
  TimeMarks marks() const { return time_axis_marks(axis, view); }
};

std::vector<std::string> texts(const std::vector<TimeMark>& marks) {
  std::vector<std::string> out;
  for (const auto& m : marks)
    if (m.tag == TimeMark::Tag::Label) out.push_back(m.text);
  return out;
}

std::vector<float> positions(const std::vector<TimeMark>& marks, TimeMark::Tag tag) {
  std::vector<float> out;
  for (const auto& m : marks)
    if (m.tag == tag) out.push_back(m.x);
  return out;
}

TEST(TimeAxisMarks, NothingForASingleX) {
  Band band(60, 10, at(2021, 1, 12, 12));
  band.view.first = band.view.last;
  const TimeMarks marks = band.marks();
  EXPECT_TRUE(marks.minor.empty());
  EXPECT_TRUE(marks.major.empty());
}

TEST(TimeAxisMarks, MinuteBarsAtFullZoomLabelEveryFiveMinutes) {
  const Band band(60, 49, at(2021, 1, 12, 12));
  const TimeMarks marks = band.marks();
  // The 12:00 bar is centred at 1075.5, so 11:55, five bars back, is at 1075.5 - 245 = 830.5, and
  // 11:35 would fall left of the view. 12:00 itself is not expected in the list.
  EXPECT_EQ(texts(marks.minor), (std::vector<std::string>{"11:40", "11:45", "11:50", "11:55"}));
  EXPECT_EQ(positions(marks.minor, TimeMark::Tag::Tick),
            (std::vector<float>{95.5f, 340.5f, 585.5f, 830.5f}));
  // The day began left of the view: its label stands in the middle.
  ASSERT_EQ(marks.major.size(), 1u);
  EXPECT_EQ(marks.major[0], (TimeMark{TimeMark::Tag::Label, 550, "2021-01-12"}));
}

TEST(TimeAxisMarks, HourlyBarsAtOnePixelLabelEveryDay) {
  const Band band(3600, 1, at(2021, 1, 20, 12));
  const TimeMarks marks = band.marks();
  const auto majors = texts(marks.major);
  // Major marks are expected from newest to oldest, while the days inside a month run forward.
  EXPECT_EQ(majors, (std::vector<std::string>{"Jan 2021", "Dec 2020"}));
  // 1 January begins 468 hourly bars before the last one, whose centre is at 1099.5, hence 631.5.
  EXPECT_EQ(positions(marks.major, TimeMark::Tag::Line).front(), 631.5f);
  const auto days = positions(marks.minor, TimeMark::Tag::Tick);
  ASSERT_GT(days.size(), 40u);
  // January's days come first: 1 to 19, 24 pixels apart.
  const auto labels = texts(marks.minor);
  // minor_label pads one-digit days with a space; the marks are expected without it.
  EXPECT_EQ(labels.front(), "1");
  EXPECT_EQ(labels[18], "19");
  for (std::size_t i = 1; i < 19; ++i) EXPECT_EQ(days[i] - days[i - 1], 24);
}

TEST(TimeAxisMarks, DailyBarsAtFourPixelsShowMonths) {
  const Band band(86400, 4, at(2021, 6, 15));
  const TimeMarks marks = band.marks();
  EXPECT_EQ(texts(marks.major), (std::vector<std::string>{"2021", "2020"}));
  // 275 bars fit, which reaches back to mid-September, so October to May are in view in full.
  const auto months = texts(marks.minor);
  for (const char* month : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Oct", "Nov", "Dec"})
    EXPECT_NE(std::find(months.begin(), months.end(), month), months.end()) << month;
  // Boundaries sit half a bar left of the 1st's bar; the year's boundary is on both lines.
  EXPECT_EQ(positions(marks.major, TimeMark::Tag::Line).front(), 436);
  // The last bar's centre is at 1098 and 1 January is 165 bars earlier, at 438, less 2 for half a
  // bar. 1 February is 31 bars further right: 436 + 124 = 560.
  const auto lines = positions(marks.minor, TimeMark::Tag::Line);
  EXPECT_NE(std::find(lines.begin(), lines.end(), 436.0f), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), 560.0f), lines.end());  // 1 February
}

TEST(TimeAxisMarks, OffsetMovesLocalMidnight) {
  const Band band(3600, 49, at(2021, 1, 12, 3), 3600);
  const TimeMarks marks = band.marks();
  // Local midnight is the bar of 23:00 UTC.
  const float midnight = time_x(band.view, at(2021, 1, 11, 23));
  // Four bars before 3:00 at 49 pixels each: 1075.5 - 196 = 879.5.
  EXPECT_EQ(midnight, 879.5f);
  const auto it = std::find(marks.minor.begin(), marks.minor.end(),
                            TimeMark{TimeMark::Tag::Tick, midnight, {}});
  ASSERT_NE(it, marks.minor.end());
  // The label is expected directly after its tick in the list.
  EXPECT_EQ((it + 1)->text, "0:00");
  EXPECT_EQ(texts(marks.major), (std::vector<std::string>{"2021-01-12", "2021-01-11"}));
}

TEST(TimeAxisMarks, WeeklyBarsTickOnMondays) {
  // 29 March 2021 is a Monday, so each seven-day step back from it is one too.
  const Band band(604800, 40, at(2021, 3, 29));
  const TimeMarks marks = band.marks();
  const auto labels = texts(marks.minor);
  ASSERT_FALSE(labels.empty());
  for (const char* day : {"4", "11", "18", "25", "1", "8", "15", "22"})
    EXPECT_NE(std::find(labels.begin(), labels.end(), day), labels.end()) << day;
  // The view reaches back to late September 2020, and no Monday in it falls on these days.
  for (const char* day : {"3", "6", "10", "13"})
    EXPECT_EQ(std::find(labels.begin(), labels.end(), day), labels.end()) << day;
}

TEST(TimeAxisMarks, OutOfCalendarSpansDrawNothing) {
  // The difference between these two ends does not fit in a signed 64-bit integer. first is
  // overwritten after construction because the constructor derives it from last.
  Band band(60, 10, std::numeric_limits<std::int64_t>::max());
  band.view.first = std::numeric_limits<std::int64_t>::min();
  const TimeMarks marks = band.marks();
  EXPECT_TRUE(marks.minor.empty());
  EXPECT_TRUE(marks.major.empty());
}

}  // namespace
}  // namespace chart::scale::time
