// The logger's three outputs: a console stream, the size-limited log file and application events.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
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
class FileSink final : public Sink {
 public:
  static constexpr std::uintmax_t kLimit = 40000;

  /// Creates the folder and opens the file for appending; throws std::runtime_error on failure.
  explicit FileSink(std::filesystem::path path, std::uintmax_t limit = kLimit);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void write(Level level, std::string_view line) override;

 private:
  std::filesystem::path path_;
  std::uintmax_t limit_;
  std::uintmax_t size_ = 0;
  std::FILE* file_ = nullptr;  // null after a failed reopen; the next line tries again
};

/// Turns each line into the application event "log://log" with {message, level}, once an
/// emitter is attached (the window shell, when it exists); lines before that are dropped.
class EventSink final : public Sink {
 public:
  using Emitter = std::function<void(std::string_view event, const nlohmann::json& payload)>;

  /// Returns the event's level number: 1 trace, 2 debug, 3 information, 4 warning, 5 error.
  static int event_level(Level level) { return 6 - static_cast<int>(level); }

  /// Starts sending events through `emitter`; an empty emitter stops them.
  void attach(Emitter emitter);
  void write(Level level, std::string_view line) override;

 private:
  std::mutex mutex_;
  Emitter emitter_;
};

}  // namespace lumifa::log
