// Calendar dates in UTC, as the file names and records of the app write them ("YYYY-MM-DD").
#pragma once

#include <chrono>
#include <string>

namespace lumifa::calendar {

/// Formats a date as "YYYY-MM-DD" (the year zero-padded to four digits).
std::string format_date(std::chrono::year_month_day date);

/// Returns the UTC date of `time` as "YYYY-MM-DD"; a time before the epoch counts as 1970-01-01.
std::string utc_date(std::chrono::system_clock::time_point time);

}  // namespace lumifa::calendar
