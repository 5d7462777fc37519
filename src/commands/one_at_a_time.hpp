// Jobs that must not run side by side (the native dialogs, the stage capture): while one holds
// the slot, the next is refused at once with the holder's own text ("another one is under way,
// finish or cancel it first") instead of queueing behind it and taking a worker.
#pragma once

#include <memory>
#include <mutex>

#include "ipc/dispatch.hpp"

namespace lumifa::commands {

class OneAtATime {
 public:
  /// Takes the slot for a job that others, meanwhile, are refused with `busy`; throws
  /// ipc::CommandError with the holder's text when it is taken.
  void claim(const char* busy);
  /// Gives the slot back; nothing happens when it is free.
  void release();

 private:
  std::mutex mutex_;
  const char* holder_ = nullptr;
};

/// Gives a slot back when it goes out of scope.
class Release {
 public:
  explicit Release(OneAtATime& slot) : slot_(slot) {}
  ~Release() { slot_.release(); }
  Release(const Release&) = delete;
  Release& operator=(const Release&) = delete;

 private:
  OneAtATime& slot_;
};

/// A worker command that holds `slot` from its admission (on the main thread, before it is
/// queued, so a refusal never waits behind other work) until its handler has returned.
ipc::Command one_at_a_time(const std::shared_ptr<OneAtATime>& slot, const char* busy, ipc::Handler handler);

}  // namespace lumifa::commands
