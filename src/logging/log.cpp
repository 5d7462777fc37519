/*
 * Formats records and passes them to the sinks of the installed logger. The free functions load
 * that logger from one atomic shared pointer, so a record being written keeps its logger alive
 * while another thread installs a different one.
 */
#include "logging/log.hpp"

#include "commands/utc_date.hpp"

namespace lumifa::log {
namespace {

// Built on first use, so it is ready, holding null, even for a call made during static
// initialisation.
std::atomic<std::shared_ptr<Logger>>& installed() {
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
  const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
  // Rounds down for times before 1970: second -1 gives day -1 and of_day 86399, which is
  // 1969-12-31 23:59:59. Plain division would give day 0 and a negative time of day.
  const auto days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const auto of_day = seconds - days * 86400;
  return fmt::format("[{}][{:02}:{:02}:{:02}][{}][{}] {}", commands::format_date(commands::civil_from_days(days)),
                     of_day / 3600, of_day / 60 % 60, of_day % 60, target, level_name(level), message);
}

void Logger::add(std::unique_ptr<Sink> sink) {
  std::lock_guard lock(mutex_);
  sinks_.push_back(std::move(sink));
}

void Logger::write(Level level, std::string_view target, std::string_view message) {
  // A copy, because add may reallocate sinks_ once the lock is released. The pointers stay valid
  // since sinks are never removed while the Logger lives.
  std::vector<Sink*> sinks;
  {
    std::lock_guard lock(mutex_);
    // The clock is read under the lock, so records are stamped in the order they are written.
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
  // Without a logger this is false, which lets log::at skip the formatting.
  return logger && level <= logger->max_level();
}

void write(Level level, std::string_view target, std::string_view message) {
  if (const auto logger = installed().load()) logger->write(level, target, message);
}

}  // namespace lumifa::log
