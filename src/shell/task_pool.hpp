// A fixed set of worker threads running queued tasks: the shell's asynchronous runtime.
#pragma once

#include <functional>
#include <memory>

namespace lumifa::shell {

class TaskPool {
 public:
  explicit TaskPool(unsigned workers);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  /// Queues a task for the next free worker.
  void post(std::function<void()> task);
  /// Tells whether no task is queued or running.
  bool idle() const;

  struct State;

 private:
  std::shared_ptr<State> state_;  // shared with the workers, so it outlives a detached one
};

}  // namespace lumifa::shell
