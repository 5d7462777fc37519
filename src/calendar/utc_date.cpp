/*
 * Renders dates as text; utc_date reduces a time to its day and passes that to format_date.
 */
#include "calendar/utc_date.hpp"

#include <cstdio>

namespace lumifa::calendar {

std::string format_date(std::chrono::year_month_day date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

std::string utc_date(std::chrono::system_clock::time_point time) {
  // Floor rounds towards the past: one second before the epoch is 1969-12-31, which the clamp
  // below lifts to 1970-01-01.
  const auto day = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::sys_days epoch{};
  return format_date(std::chrono::year_month_day{day < epoch ? epoch : day});
}

}  // namespace lumifa::calendar
