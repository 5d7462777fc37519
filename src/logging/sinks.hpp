// The logger's three outputs: a console stream, the size-limited log file and application events.
#pragma once

#include <cstdint>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "logging/log.hpp"

namespace lumifa::log {

/// Writes each line to a C stream (standard output in the app) and flushes it.
class StreamSink final : public Sink {
 public:
  explicit StreamSink(std::FILE* stream) : stream_(stream) {}
  void write(Level level, std::string_view line) override;

 private:
  std::FILE* stream_;
};

/// Appends lines to one log file that never grows past `limit` bytes: a line that would take it
/// past the limit first empties the file (close, delete, reopen), so no older file remains.
/// The file is only ever a regular one, opened without waiting: when it cannot be opened (its
/// folder cannot be made, a folder or FIFO has its name, a read-only disk), the lines go to
/// `fallback` instead, the first of them after one line that says why; each line tries the
/// file again first.
class FileSink final : public Sink {
 public:
  static constexpr std::uintmax_t kLimit = 40000;

  /// Creates the folder and opens the file for appending.
  explicit FileSink(std::filesystem::path path, std::uintmax_t limit = kLimit, std::FILE* fallback = stderr);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void write(Level level, std::string_view line) override;

 private:
  // Opens the file (null on failure), and says so on `fallback_` the first time it fails.
  void open();

  std::filesystem::path path_;
  std::uintmax_t limit_;
  std::FILE* fallback_;
  bool told_ = false;  // the line about the fallback has been written
  std::uintmax_t size_ = 0;
  std::FILE* file_ = nullptr;
};

/// Turns each line into the application event "log://log" with {message, level}, once an
/// emitter is attached (the window shell, when it exists); lines before that are dropped.
/// Lines are queued by `write` and emitted by `deliver`, in order, by one thread at a time and
/// outside the logger's lock: the emitter may run page script, which may log in turn. A line
/// raised while delivering a line that a delivery raised is not sent as an event (it still
/// reaches the other outputs), so a delivery that always logs cannot feed itself for ever.
class EventSink final : public Sink {
 public:
  using Emitter = std::function<void(std::string_view event, const nlohmann::json& payload)>;

  /// Returns the event's level number: 1 trace, 2 debug, 3 information, 4 warning, 5 error.
  static int event_level(Level level) { return 6 - static_cast<int>(level); }

  /// Starts sending events through `emitter`; an empty emitter stops them and drops what is
  /// queued. Waits for a delivery running on another thread, so the old emitter is unused after.
  void attach(Emitter emitter);
  void write(Level level, std::string_view line) override;
  void deliver() override;

 private:
  struct Event {
    Level level;
    std::string line;
    bool raised_by_delivery;
  };
  // The event this thread is emitting, if any.
  static thread_local const Event* delivering_here_;

  std::mutex mutex_;
  std::condition_variable idle_;
  Emitter emitter_;
  std::deque<Event> queue_;
  bool delivering_ = false;
};

}  // namespace lumifa::log
