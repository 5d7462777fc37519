// Calendar dates from the system clock, in UTC, by the proleptic Gregorian civil-from-days rule.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lumifa::commands {

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1 to 12
  unsigned day;    // 1 to 31
};

/// Converts a count of days since 1970-01-01 into the proleptic Gregorian date.
CivilDate civil_from_days(std::int64_t days);

/// Formats a date as "YYYY-MM-DD" (the year zero-padded to four digits).
std::string format_date(const CivilDate& date);

/// Returns the UTC date of `time` as "YYYY-MM-DD"; a time before the epoch counts as 1970-01-01.
std::string utc_date(std::chrono::system_clock::time_point time);

}  // namespace lumifa::commands
