/*
 * Carries finished log lines out to a stream, a file and the application's event emitter. The file
 * output tracks its own size and reuses the stream output when it has no file. The event output
 * splits its work: writing only queues under its own mutex, and delivering drains that queue with
 * the mutex released around each emitter call.
 */
#include "logging/sinks.hpp"

#include <chrono>
#include <string>
#include <system_error>

#include "platform/files.hpp"

namespace lumifa::log {
void StreamSink::write(Level, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

FileSink::FileSink(std::filesystem::path path, std::uintmax_t limit, std::FILE* fallback)
    : path_(std::move(path)), limit_(limit), fallback_(fallback) {
  open();
}

FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}

void FileSink::open() {
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  std::string reason;
  if (error) {
    reason = "cannot create log folder " + path_.parent_path().string() + ": " + error.message();
  } else if (file_ = platform::open_append_unlinked(path_, error); !file_) {
    reason = "cannot open log file " + path_.string() + ": " + error.message();
  }
  if (file_) {
    // Bytes left by earlier runs count towards the limit, so the position is moved to the end
    // before it is read.
    std::fseek(file_, 0, SEEK_END);
    const long size = std::ftell(file_);
    size_ = size > 0 ? static_cast<std::uintmax_t>(size) : 0;
  } else if (!told_) {
    told_ = true;
    const std::string line = format_line(std::chrono::system_clock::now(), Level::warn, kAppTarget,
                                         reason + "; the log goes to standard error");
    StreamSink(fallback_).write(Level::warn, line);
  }
}

void FileSink::write(Level level, std::string_view line) {
  const std::uintmax_t length = line.size() + 1;
  // The 1 in length is the line end. With a limit of 40000 and size_ at 39990, a 9-byte line fits
  // exactly; a 10-byte line starts the file again.
  if (file_ && size_ + length > limit_) {
    std::fclose(file_);
    file_ = nullptr;
    platform::remove_file(path_);  // files only: a folder put in the file's place stays
  }
  if (!file_) open();
  if (!file_) {
    StreamSink(fallback_).write(level, line);
    return;
  }
  size_ += std::fwrite(line.data(), 1, line.size(), file_);
  if (std::fputc('\n', file_) != EOF) ++size_;
  std::fflush(file_);
}

thread_local const EventSink::Event* EventSink::delivering_here_ = nullptr;

void EventSink::attach(Emitter emitter) {
  std::unique_lock lock(mutex_);
  // A thread that attaches from inside its own emitter call must not wait, since delivering_
  // cannot clear until that call returns.
  if (!delivering_here_) idle_.wait(lock, [this] { return !delivering_; });
  emitter_ = std::move(emitter);
  if (!emitter_) queue_.clear();
}

void EventSink::write(Level level, std::string_view line) {
  std::lock_guard lock(mutex_);
  if (!emitter_ || (delivering_here_ && delivering_here_->raised_by_delivery)) return;
  queue_.push_back({level, std::string(line), delivering_here_ != nullptr});
}

void EventSink::deliver() {
  std::unique_lock lock(mutex_);
  // The thread already delivering takes this line too, after the one it is emitting.
  if (delivering_) return;
  delivering_ = true;
  while (!queue_.empty() && emitter_) {
    const Event event = std::move(queue_.front());
    queue_.pop_front();
    // The copy keeps the running emitter alive if it calls attach and replaces emitter_.
    const Emitter emitter = emitter_;
    lock.unlock();
    delivering_here_ = &event;
    try {
      emitter("log://log", {{"message", event.line}, {"level", event_level(event.level)}});
    } catch (...) {
      // Logging never fails towards its caller: the event is dropped.
    }
    delivering_here_ = nullptr;
    lock.lock();
  }
  delivering_ = false;
  idle_.notify_all();
}

}  // namespace lumifa::log
