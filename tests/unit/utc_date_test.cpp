#include <gtest/gtest.h>

#include <cstdint>

#include "calendar/utc_date.hpp"

using namespace std::chrono;
using lumifa::calendar::format_date;
using lumifa::calendar::utc_date;

namespace {

TEST(FormatDate, WritesFourDigitYearsAndTwoDigitMonthsAndDays) {
  struct Case {
    std::int64_t days;  // since 1970-01-01
    const char* date;
  };
  const Case cases[] = {
      {0, "1970-01-01"},
      {-1, "1969-12-31"},
      {31, "1970-02-01"},
      {10957, "2000-01-01"},
      {11016, "2000-02-29"},  // a leap day of a year divisible by 400
      {-25509, "1900-02-28"},  // 1900 is not a leap year: 28 February is followed by 1 March
      {-25508, "1900-03-01"},
      {20818, "2026-12-31"},
      {2932896, "9999-12-31"},
      {-719162, "0001-01-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_date(year_month_day{sys_days{days{c.days}}}), c.date) << "day " << c.days;
}

TEST(UtcDate, UsesTheUtcDayOfTheClock) {
  struct Case {
    system_clock::time_point time;
    const char* date;
  };
  // The times before the epoch check different things: rounding toward zero already gives day 0
  // for minus one second, but minus 400 days reaches day 0 only through a clamp.
  const Case cases[] = {
      {system_clock::time_point{}, "1970-01-01"},
      {system_clock::time_point{} - hours(24 * 400), "1970-01-01"},  // a clock before the epoch counts as day 0
      {system_clock::time_point{} - seconds(1), "1970-01-01"},
      {sys_days{2026y / 12 / 31} + hours(23) + minutes(59) + seconds(59), "2026-12-31"},
      // 00:30 on 1 March in UTC+8 is 16:30 UTC on the day before.
      {sys_days{2026y / 3 / 1} + minutes(30) - hours(8), "2026-02-28"},
      {sys_days{2000y / 2 / 29} + hours(12), "2000-02-29"},
  };
  for (const auto& c : cases) EXPECT_EQ(utc_date(c.time), c.date) << c.date;
}

}  // namespace
