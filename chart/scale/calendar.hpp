/*
 * Converts between counts of days or seconds from 1970 and year, month and day, in integer
 * arithmetic that also works in constant expressions. split floors the seconds to a day count and
 * hands it to civil_from_days; join goes the other way through days_from_civil. Both conversions
 * count years from 1 March in eras of 400 years, which puts the leap day last in its year. No
 * function checks its arguments, so month and day must already be in range.
 */
#pragma once
// Civil-calendar arithmetic on date-times without a zone, counted in seconds from
// 1970-01-01 00:00 (proleptic Gregorian calendar).
#include <cstdint>

namespace chart::scale::time {

struct CivilDate {
  std::int64_t year = 1970;
  unsigned month = 1;  // 1 to 12
  unsigned day = 1;    // 1 to 31
  friend constexpr bool operator==(const CivilDate&, const CivilDate&) = default;
};

constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds toward negative infinity where / rounds toward zero: second -1 belongs to day -1, not to
// day 0.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a civil date.
constexpr std::int64_t days_from_civil(CivilDate date) {
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (date.month + 9) % 12;
  // Days before month mp, counted from March: April has mp 1 and (153 + 2) / 5 = 31.
  const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 2000-03-01 gives era 5 and doe 0, so 5 * 146097 - 719468 = 11017.
  return era * 146097 + doe - 719468;
}

constexpr CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Leap days come out before the division: day 1460 of an era gives 1459 / 365 = 3, where 1460 /
  // 365 would already give 4.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const unsigned day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr bool is_leap(std::int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr unsigned days_in_month(std::int64_t year, unsigned month) {
  constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Monday 0 to Sunday 6.
constexpr unsigned weekday(std::int64_t days) {
  // 1970-01-01 was a Thursday.
  return static_cast<unsigned>(((days % 7) + 7 + 3) % 7);
}

// A date-time split into its date and its seconds within the day.
struct CivilTime {
  CivilDate date;
  std::int64_t second_of_day = 0;
};

constexpr CivilTime split(std::int64_t seconds) {
  const std::int64_t days = floor_div(seconds, kSecondsPerDay);
  return {civil_from_days(days), seconds - days * kSecondsPerDay};
}

constexpr std::int64_t join(CivilDate date, std::int64_t second_of_day) {
  return days_from_civil(date) * kSecondsPerDay + second_of_day;
}

}  // namespace chart::scale::time
