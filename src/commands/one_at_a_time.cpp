/*
 * Lends one slot to one job at a time: admission claims it before the job is queued, the worker
 * gives it back, and the mutex guards the holder between the two threads.
 */
#include "commands/one_at_a_time.hpp"

namespace lumifa::commands {

void OneAtATime::claim(const char* busy) {
  std::lock_guard lock(mutex_);
  if (holder_) throw ipc::CommandError{holder_};
  holder_ = busy;
}

void OneAtATime::release() {
  std::lock_guard lock(mutex_);
  holder_ = nullptr;
}

ipc::Command one_at_a_time(const std::shared_ptr<OneAtATime>& slot, const char* busy, ipc::Handler handler) {
  return {ipc::Runs::worker,
          [slot, handler = std::move(handler)](const ipc::Args& args) {
            // Its destructor runs on a throw too, so a failing handler still frees the slot.
            Release release{*slot};
            return handler(args);
          },
          [slot, busy] { slot->claim(busy); }};
}

}  // namespace lumifa::commands
