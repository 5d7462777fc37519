/*
 * Turns a system-clock time into UTC date text with integer arithmetic alone: seconds are cut to
 * whole days, the days become a civil date, and the date is printed. The log line formatter calls
 * the last two steps directly with its own day count.
 */
#include "commands/utc_date.hpp"

#include <cstdio>

namespace lumifa::commands {

CivilDate civil_from_days(std::int64_t days) {
  // Eras of 400 years (146 097 days) with years that start on 1 March, so the leap day is last.
  const std::int64_t z = days + 719468;
  // Division truncates toward zero, so a negative z is shifted first to round the era down: z = -1
  // gives -146097 / 146097 = -1, and day_of_era 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;                                                          // [0, 146096]
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;  // [0, 399]
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // [0, 365]
  const std::int64_t march_month = (5 * day_of_year + 2) / 153;                                             // [0, 11], 0 = March
  const auto day = static_cast<unsigned>(day_of_year - (153 * march_month + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(march_month < 10 ? march_month + 3 : march_month - 9);
  // January and February close the March-based year, hence the added 1. Day 0 has era 4,
  // year_of_era 369, day_of_year 306 and march_month 10, which gives 1970-01-01.
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::string format_date(const CivilDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(date.year), date.month, date.day);
  return text;
}

std::string utc_date(std::chrono::system_clock::time_point time) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
  return format_date(civil_from_days(seconds < 0 ? 0 : seconds / 86400));
}

}  // namespace lumifa::commands
