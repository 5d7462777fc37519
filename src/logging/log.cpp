/*
 * Formats log records and hands them to the sinks of one process-wide Logger. install publishes
 * the logger, and the free functions enabled and write load it for each call. Logger::write
 * formats a record once, gives the line to each sink under the lock, then calls deliver on them
 * after releasing it.
 */
#include "logging/log.hpp"

#include "calendar/utc_date.hpp"

namespace lumifa::log {
namespace {

std::atomic<std::shared_ptr<Logger>>& installed() {
  // A loaded shared_ptr keeps its logger alive through a call even if install swaps in another
  // meanwhile.
  static std::atomic<std::shared_ptr<Logger>> logger;
  return logger;
}

}  // namespace

std::string_view level_name(Level level) {
  switch (level) {
    case Level::error: return "ERROR";
    case Level::warn: return "WARN";
    case Level::info: return "INFO";
    case Level::debug: return "DEBUG";
    case Level::trace: return "TRACE";
  }
  return "TRACE";
}

std::string format_line(std::chrono::system_clock::time_point time, Level level, std::string_view target,
                        std::string_view message) {
  const auto day = std::chrono::floor<std::chrono::days>(time);
  // Fractions are floored away: 08:05:09.999 prints as 08:05:09, in UTC.
  const std::chrono::hh_mm_ss of_day{std::chrono::floor<std::chrono::seconds>(time - day)};
  return fmt::format("[{}][{:02}:{:02}:{:02}][{}][{}] {}", calendar::format_date(std::chrono::year_month_day{day}),
                     of_day.hours().count(), of_day.minutes().count(), of_day.seconds().count(), target,
                     level_name(level), message);
}

void Logger::add(std::unique_ptr<Sink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

void Logger::write(Level level, std::string_view target, std::string_view message) {
  // The deliveries walk this copy, since a concurrent add may reallocate sinks_; the sinks
  // themselves stay where they are.
  std::vector<Sink*> sinks;
  {
    std::lock_guard lock(mutex_);
    const std::string line = format_line(clock_(), level, target, message);
    for (const auto& sink : sinks_) {
      sink->write(level, line);
      sinks.push_back(sink.get());
    }
  }
  // Without the lock: a record raised during a delivery comes back in here instead of waiting
  // for a lock its own thread holds.
  for (Sink* sink : sinks) sink->deliver();
}

void install(std::shared_ptr<Logger> logger) { installed().store(std::move(logger)); }

bool enabled(Level level) {
  const auto logger = installed().load();
  return logger && level <= logger->max_level();
}

void write(Level level, std::string_view target, std::string_view message) {
  // Before install, records are dropped silently.
  if (const auto logger = installed().load()) logger->write(level, target, message);
}

}  // namespace lumifa::log
