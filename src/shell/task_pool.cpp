#include "shell/task_pool.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lumifa::shell {

struct TaskPool::State {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  int running = 0;
  bool stopping = false;
};

namespace {

void work(const std::shared_ptr<TaskPool::State>& state) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
      if (state->stopping) return;
      task = std::move(state->queue.front());
      state->queue.pop_front();
      ++state->running;
    }
    task();
    std::lock_guard lock(state->mutex);
    --state->running;
  }
}

}  // namespace

TaskPool::TaskPool(unsigned workers) : state_(std::make_shared<State>()) {
  for (unsigned i = 0; i < workers; ++i) std::thread(work, state_).detach();
}

TaskPool::~TaskPool() {
  // A worker may still be inside a task that waits for the ended main loop (an open dialog);
  // the workers are detached and stop at their next wake-up instead of being joined.
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wake.notify_all();
}

bool TaskPool::idle() const {
  std::lock_guard lock(state_->mutex);
  return state_->queue.empty() && state_->running == 0;
}

void TaskPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    state_->queue.push_back(std::move(task));
  }
  state_->wake.notify_one();
}

}  // namespace lumifa::shell
