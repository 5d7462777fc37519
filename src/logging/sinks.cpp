/*
 * Delivers finished log lines to a C stream, a size-limited file and an application callback. The
 * stream and file sinks finish their work inside write, whereas EventSink::write only queues and
 * deliver drains the queue later, releasing the mutex around each emitter call. delivering_ keeps
 * the draining to one thread, and the thread-local delivering_here_ lets write and attach
 * recognise calls made from inside the emitter.
 */
#include "logging/sinks.hpp"

#include <cerrno>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/files.hpp"

namespace lumifa::log {
namespace {

std::string os_error(int code) { return std::error_code(code, std::generic_category()).message(); }

}  // namespace

void StreamSink::write(Level, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

FileSink::FileSink(std::filesystem::path path, std::uintmax_t limit) : path_(std::move(path)), limit_(limit) {
  std::error_code error;
  std::filesystem::create_directories(path_.parent_path(), error);
  if (error) throw std::runtime_error("cannot create log folder " + path_.parent_path().string() + ": " + error.message());
  file_ = platform::open_append_unlinked(path_);
  if (!file_) throw std::runtime_error("cannot open log file " + path_.string() + ": " + os_error(errno));
  // Where an append stream stands before its first write varies between C libraries, so seek first
  // to make ftell count what the file already holds.
  std::fseek(file_, 0, SEEK_END);
  const long size = std::ftell(file_);
  size_ = size > 0 ? static_cast<std::uintmax_t>(size) : 0;
}

FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}

void FileSink::write(Level, std::string_view line) {
  // The extra byte is the newline. With limit_ 40000 and size_ 39990, a 9-byte line lands exactly
  // on 40000 and is appended, while a 10-byte line restarts the file.
  const std::uintmax_t length = line.size() + 1;
  if (!file_ || size_ + length > limit_) {
    if (file_) std::fclose(file_);
    platform::remove_file(path_);  // files only: a folder put in the file's place stays
    file_ = platform::open_append_unlinked(path_);
    size_ = 0;
    if (!file_) return;
  }
  size_ += std::fwrite(line.data(), 1, line.size(), file_);
  if (std::fputc('\n', file_) != EOF) ++size_;
  std::fflush(file_);
}

thread_local const EventSink::Event* EventSink::delivering_here_ = nullptr;

void EventSink::attach(Emitter emitter) {
  std::unique_lock lock(mutex_);
  // An emitter that calls attach must not wait here: delivering_ stays true until that same
  // emitter returns.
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
    // The copy keeps the callable alive while the mutex is free, since the emitter itself may call
    // attach and replace emitter_.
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
