// The command channel's loop, the same for every window shell: a request the transport has read
// is looked up, then run on the main thread, or admitted and queued on the ordered lane or the
// worker pool, and answered with one reply envelope, {"ok":true,"value":…} or
// {"ok":false,"error":…}. The transport only carries text to and from the page.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "ipc/dispatch.hpp"
#include "ipc/request.hpp"
#include "shell/task_pool.hpp"

namespace lumifa::shell {

class CommandChannel {
 public:
  /// Runs a function on the main thread; callable from any thread.
  using MainThread = std::function<void(std::function<void()>)>;
  /// Receives a refusal the transport handed in (a request that could not be read), for the log.
  using Log = std::function<void(std::string_view message)>;

  /// A channel for the window `window`, answering with `dispatcher`'s commands; `workers` threads
  /// run the worker commands. `dispatcher` must outlive the channel.
  CommandChannel(ipc::Dispatcher& dispatcher, std::string window, MainThread on_main_thread, unsigned workers,
                 Log log = {});
  ~CommandChannel();
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;

  /// The per-run random token the bridge's host half sends with every request.
  const std::string& token() const { return token_; }

  /// Answers one request (or the refusal the transport read instead): calls `reply` with the
  /// envelope's JSON text exactly once, on the main thread, unless the channel has been closed
  /// by then. Call on the main thread.
  void handle(std::variant<ipc::Request, std::string> request, std::function<void(std::string envelope_json)> reply);

  /// Stops replying and waits until no queued or running call is left, calling
  /// `serve_main_thread` meanwhile (a worker may be waiting for the main thread, to show a dialog),
  /// for at most `limit`. Returns false when work was still running then: its threads cannot be
  /// joined, and the caller ends the process. Call on the main thread.
  bool close(const std::function<void()>& serve_main_thread = {},
             std::chrono::milliseconds limit = std::chrono::milliseconds::max());

 private:
  ipc::Dispatcher& dispatcher_;
  std::string window_;
  MainThread on_main_thread_;
  Log log_;
  std::string token_;
  // Shared with the replies still on their way to the main thread, which may arrive after the
  // channel has gone. Read and written on the main thread only.
  std::shared_ptr<bool> closed_ = std::make_shared<bool>(false);
  TaskPool ordered_{1};
  TaskPool workers_;
};

/// The text of a reply envelope for an outcome.
std::string envelope(const ipc::Outcome& outcome);

}  // namespace lumifa::shell
