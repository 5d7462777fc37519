/*
 * Takes page requests through lookup, execution and reply, and drains the work at shutdown.
 * Main-thread commands are answered before handle returns; the others run on one of two task pools
 * and pass their outcome back through on_main_thread_. The closed_ flag is shared with queued
 * tasks and silences replies once closing begins.
 */
#include "shell/command_channel.hpp"

#include <chrono>
#include <memory>
#include <random>
#include <thread>

namespace lumifa::shell {
namespace {

// 128 bits from the system's random source, as hex.
std::string random_token() {
  std::random_device device;
  constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 4; ++i) {
    const auto word = static_cast<std::uint32_t>(device());
    // Taking the top four bits first keeps leading zeros, so each word gives eight digits: 42
    // becomes "0000002a", and the token has 32.
    for (int shift = 28; shift >= 0; shift -= 4) token += kHex[(word >> shift) & 0xF];
  }
  return token;
}

}  // namespace

std::string envelope(const ipc::Outcome& outcome) {
  const ipc::Json body = outcome.ok ? ipc::Json{{"ok", true}, {"value", outcome.value}}
                                    : ipc::Json{{"ok", false}, {"error", outcome.value}};
  // Invalid UTF-8 in a command's value is replaced; the strict handler would throw and leave the
  // page without a reply.
  return body.dump(-1, ' ', false, ipc::Json::error_handler_t::replace);
}

CommandChannel::CommandChannel(ipc::Dispatcher& dispatcher, std::string window, MainThread on_main_thread,
                               unsigned workers, Log log)
    : dispatcher_(dispatcher),
      window_(std::move(window)),
      on_main_thread_(std::move(on_main_thread)),
      log_(std::move(log)),
      token_(random_token()),
      workers_(workers) {}

CommandChannel::~CommandChannel() { *closed_ = true; }

void CommandChannel::handle(std::variant<ipc::Request, std::string> request, std::function<void(std::string)> reply) {
  const auto answer = [this](const std::function<void(std::string)>& to, const ipc::Outcome& outcome) {
    if (!*closed_) to(envelope(outcome));
  };
  if (auto* refusal = std::get_if<std::string>(&request)) {
    if (log_) log_("a request from the page could not be read: " + *refusal);
    return answer(reply, {false, std::move(*refusal)});
  }
  auto& call = std::get<ipc::Request>(request);
  ipc::Outcome refusal;
  const ipc::Command* command = dispatcher_.lookup(window_, call.cmd, refusal);
  if (!command) return answer(reply, refusal);
  if (command->runs == ipc::Runs::main_thread)
    return answer(reply, ipc::Dispatcher::run(*command, call.cmd, std::move(call.args)));
  // Admission is checked before queueing, so a refused command is answered at once and takes no
  // place in a lane.
  if (ipc::Outcome refused = ipc::Dispatcher::admit(*command); !refused.ok) return answer(reply, refused);
  TaskPool& lane = command->runs == ipc::Runs::ordered ? ordered_ : workers_;
  // The task keeps the bare command pointer, so the command must outlive it.
  lane.post(
      [main = on_main_thread_, closed = closed_, command, call = std::move(call), reply = std::move(reply)]() mutable {
        auto outcome = std::make_shared<ipc::Outcome>(ipc::Dispatcher::run(*command, call.cmd, std::move(call.args)));
        // The reply is moved to the main thread and ends there, answered or not.
        main([closed = std::move(closed), reply = std::move(reply), outcome] {
          // Checked when the reply is due, so closing while the command ran still suppresses it.
          if (!*closed) reply(envelope(*outcome));
        });
      });
}

bool CommandChannel::close(const std::function<void()>& serve_main_thread, std::chrono::milliseconds limit) {
  *closed_ = true;
  const auto start = std::chrono::steady_clock::now();
  // Idleness is tested before the limit, so a zero limit still succeeds when nothing is running.
  // False means tasks remain.
  while (!ordered_.idle() || !workers_.idle()) {
    if (std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start) >= limit)
      return false;
    // Serving the main thread here lets a task that waits on it finish.
    if (serve_main_thread) serve_main_thread();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace lumifa::shell
