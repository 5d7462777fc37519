/*
 * Checks the channel that takes requests from the page, runs the named commands and sends back one
 * envelope for each. The test's own thread plays the main thread: the channel posts work and
 * replies to a MainQueue, and nothing in it runs until the test serves it. Commands run on the
 * main thread, on a worker, or in an ordered lane that takes one at a time. Closing the channel
 * waits for running work and drops its reply.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "shell/command_channel.hpp"

using lumifa::ipc::Args;
using lumifa::ipc::CommandError;
using lumifa::ipc::Json;
using lumifa::ipc::Request;
using lumifa::ipc::Runs;
using lumifa::shell::CommandChannel;

namespace {

// A main thread of the test's own: functions posted from any thread run when it is served.
class MainQueue {
 public:
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    wake_.notify_all();
  }
  // Runs what is queued, waiting up to `wait` for the first task when none is.
  void serve(std::chrono::milliseconds wait = std::chrono::milliseconds(1000)) {
    std::unique_lock lock(mutex_);
    // Returns at once when a task is already queued. After a timeout the batch is simply empty.
    wake_.wait_for(lock, wait, [&] { return !tasks_.empty(); });
    // The tasks are taken out and the lock released before they run, because a task may post
    // another one and would block on the mutex. What is posted meanwhile waits for the next serve.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    lock.unlock();
    for (auto& task : tasks) task();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

struct Channel : ::testing::Test {
  MainQueue main;
  lumifa::ipc::Dispatcher dispatcher{"main"};
  std::vector<std::string> log;
  std::thread::id main_thread = std::this_thread::get_id();

  std::unique_ptr<CommandChannel> open(unsigned workers = 2) {
    // The functions passed in point to this fixture, so a channel must not outlive it.
    return std::make_unique<CommandChannel>(
        dispatcher, "main", [this](std::function<void()> f) { main.post(std::move(f)); }, workers,
        [this](std::string_view message) { log.emplace_back(message); });
  }

  // Sends a request and collects its replies (on the main thread) into `replies`.
  void send(CommandChannel& channel, std::variant<Request, std::string> request, std::vector<Json>& replies) {
    // The reply is stored through a reference, so the vector has to live until the channel has
    // answered or closed.
    channel.handle(std::move(request), [this, &replies](std::string envelope) {
      EXPECT_EQ(std::this_thread::get_id(), main_thread);
      replies.push_back(Json::parse(envelope));
    });
  }

  void serve_until(const std::vector<Json>& replies, std::size_t count) {
    // Bounded to 100 rounds, so a reply that never comes ends in a failed check rather than an
    // endless wait.
    for (int i = 0; i < 100 && replies.size() < count; ++i) main.serve();
  }
};

TEST_F(Channel, AnswersEveryRequestOnceWithItsEnvelope) {
  dispatcher.add("echo", {Runs::main_thread, [](const Args& a) -> Json { return a.string("id"); }});
  dispatcher.add("slow", {Runs::worker, [](const Args& a) -> Json { return a.number("n") * 2; }});
  // The last function is the admission check. It throws, so the command's body does not run and
  // its error becomes the reply.
  dispatcher.add("busy", {Runs::worker, [](const Args&) -> Json { return 1; }, [] { throw CommandError{"另一张图片正在导出"}; }});
  dispatcher.add("fails", {Runs::ordered, [](const Args&) -> Json { throw CommandError{"保存失败"}; }});
  dispatcher.add("hidden", {Runs::main_thread, [](const Args&) -> Json { return 1; }, {}, {.page = false}});
  auto channel = open();
  struct Case {
    std::variant<Request, std::string> request;
    Json envelope;
  };
  // A request that could not be read arrives as a string, and that string is returned as the
  // error. The numbers pass through double: 21 comes back as 42.0.
  const Case cases[] = {
      {Request{"echo", {{"id", "a"}}}, {{"ok", true}, {"value", "a"}}},
      {Request{"slow", {{"n", 21}}}, {{"ok", true}, {"value", 42.0}}},
      {Request{"busy", Json::object()}, {{"ok", false}, {"error", "另一张图片正在导出"}}},
      {Request{"fails", Json::object()}, {{"ok", false}, {"error", "保存失败"}}},
      {Request{"nope", Json::object()}, {{"ok", false}, {"error", "Command nope not found"}}},
      {Request{"hidden", Json::object()}, {{"ok", false}, {"error", "Command hidden not allowed by ACL"}}},
      {Request{"echo", Json::object()},
       {{"ok", false}, {"error", "invalid args `id` for command `echo`: command echo missing required key id"}}},
      {std::string("request too large: more than 134217728 characters"),
       {{"ok", false}, {"error", "request too large: more than 134217728 characters"}}},
  };
  for (const auto& c : cases) {
    std::vector<Json> replies;
    send(*channel, c.request, replies);
    serve_until(replies, 1);
    main.serve(std::chrono::milliseconds(50));  // a second reply would have arrived by now
    ASSERT_EQ(replies.size(), 1u) << c.envelope;
    EXPECT_EQ(replies[0], c.envelope);
  }
  // Only the unreadable request is logged; refused and failing commands are reported to the page
  // alone.
  EXPECT_EQ(log, std::vector<std::string>{"a request from the page could not be read: request too large: more than 134217728 characters"});
}

// Saves run one after another in arrival order, off the main thread, and each reply comes after
// its save has finished.
TEST_F(Channel, RunsTheOrderedLaneInArrivalOrderOffTheMainThread) {
  // Needs no lock as long as the lane runs one save at a time, and the test reads it after all
  // replies are in.
  std::vector<int> saved;
  std::atomic<bool> on_main{false};
  std::atomic<int> running{0}, overlap{0};
  dispatcher.add("save", {Runs::ordered, [&](const Args& a) -> Json {
                            if (std::this_thread::get_id() == main_thread) on_main = true;
                            // A second save starting before the first has counted itself out
                            // raises running to 2 and is recorded; the short sleep makes such an
                            // overlap likely to show.
                            if (++running > 1) ++overlap;
                            std::this_thread::sleep_for(std::chrono::milliseconds(2));
                            const int n = static_cast<int>(a.number("n"));
                            saved.push_back(n);
                            --running;
                            return n;
                          }});
  // Four workers, so that saves could run side by side if the lane did not hold them in order.
  auto channel = open(4);
  std::vector<Json> replies;
  for (int n = 0; n < 20; ++n) send(*channel, Request{"save", {{"n", n}}}, replies);
  // Nothing has been served yet, so a reply here could only have been given inside send itself.
  EXPECT_TRUE(replies.empty()) << "no save answers before it has run";
  serve_until(replies, 20);
  ASSERT_EQ(replies.size(), 20u);
  for (int n = 0; n < 20; ++n) {
    EXPECT_EQ(saved[n], n);
    EXPECT_EQ(replies[n]["value"], n);
  }
  EXPECT_FALSE(on_main);
  EXPECT_EQ(overlap, 0);
}

TEST_F(Channel, GivesNoReplyAfterClosingAndWaitsForItsWork) {
  std::atomic<bool> release{false}, finished{false};
  dispatcher.add("wait", {Runs::worker, [&](const Args&) -> Json {
                            // Like a worker waiting for a dialog on the main thread.
                            while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                            finished = true;
                            return 1;
                          }});
  auto channel = open();
  std::vector<Json> replies;
  send(*channel, Request{"wait", Json::object()}, replies);
  int served = 0;
  // close calls this function again and again while it waits. The third call lets the worker
  // finish, so a close that blocked without calling it would never return.
  channel->close([&] {
    if (++served == 3) release = true;
    main.serve(std::chrono::milliseconds(5));
  });
  EXPECT_TRUE(finished);
  channel.reset();
  // Runs whatever was still posted, so a late reply would show up in the vector.
  main.serve(std::chrono::milliseconds(50));
  EXPECT_TRUE(replies.empty());
}

TEST_F(Channel, MakesAFreshRandomTokenForEachRun) {
  const auto a = open(), b = open();
  // 32 hexadecimal digits hold 128 bits.
  EXPECT_EQ(a->token().size(), 32u);
  EXPECT_EQ(a->token().find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a->token(), b->token());
}

}  // namespace
