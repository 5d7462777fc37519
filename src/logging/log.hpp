// The process-wide logger: no level filter, one line format, several outputs (sinks).
// Call sites use log::info(target, "format {}", args…), which formats only when the level passes.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace lumifa::log {

/// Severity of a record; a smaller value is more severe.
enum class Level { error = 1, warn, info, debug, trace };

/// Targets of the host's own records.
inline constexpr std::string_view kAppTarget = "lumifa_app_lib";
inline constexpr std::string_view kConfigTarget = "lumifa_app_lib::app_config";

/// Returns the level as written in a line: "ERROR", "WARN", "INFO", "DEBUG" or "TRACE".
std::string_view level_name(Level level);

/// Returns the line of one record, "[YYYY-MM-DD][HH:MM:SS][target][LEVEL] message", in UTC.
std::string format_line(std::chrono::system_clock::time_point time, Level level, std::string_view target,
                        std::string_view message);

/// One output of the logger. The logger calls `write` under its lock, so lines never interleave.
class Sink {
 public:
  virtual ~Sink() = default;
  /// Writes one formatted line (without a line end); a failure drops the line for this sink only.
  virtual void write(Level level, std::string_view line) = 0;
  /// Called after each record with the logger's lock released: an output that calls out of the
  /// logger (into the web view, which may log in turn) queues in `write` and delivers here.
  virtual void deliver() {}
};

class Logger {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit Logger(Clock clock = [] { return std::chrono::system_clock::now(); }) : clock_(std::move(clock)) {}

  /// Adds an output; records go to the outputs in the order they were added.
  void add(std::unique_ptr<Sink> sink);
  /// Returns the most verbose level admitted: every level, since there is no filter.
  Level max_level() const { return Level::trace; }
  /// Formats one record and hands the line to every output, whole, in arrival order.
  void write(Level level, std::string_view target, std::string_view message);

 private:
  Clock clock_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Sink>> sinks_;
};

/// Makes `logger` the process-wide logger (null removes it); records before that go nowhere.
void install(std::shared_ptr<Logger> logger);

/// Returns whether the process-wide logger admits records of `level`.
bool enabled(Level level);

/// Writes one record to the process-wide logger, if there is one.
void write(Level level, std::string_view target, std::string_view message);

template <class... Args>
void at(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  if (enabled(level)) write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::error, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::debug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  at(Level::trace, target, format, std::forward<Args>(args)...);
}

}  // namespace lumifa::log
