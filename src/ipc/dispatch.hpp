// The command channel between the web content and the host: one table of named commands, each
// registered with where it runs and who may call it, argument decoding and the channel's own
// error texts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumifa::ipc {

using Json = nlohmann::json;

/// Bounds of one request a page posts, checked before the host copies any of it. The size bound
/// (characters of all strings and keys and bytes of all byte arguments together) admits the
/// largest export several times over: a 2500 × 1795 image is at most about 18 MB as PNG. Commands take a flat object
/// of a few arguments, so the depth and value bounds are far above any real request.
inline constexpr std::size_t kMaxRequestChars = std::size_t{128} << 20;
inline constexpr int kMaxRequestDepth = 32;
inline constexpr std::size_t kMaxRequestValues = 10'000;

/// Thrown by a handler to reject its call with a JSON error value (a string for every command).
struct CommandError {
  Json value;
};

/// The named arguments of one call; decoding failures carry the channel's error text.
class Args {
 public:
  Args(std::string command, Json object) : command_(std::move(command)), object_(std::move(object)) {}

  /// Returns the string argument `key`, or throws the channel's "invalid args" error.
  const std::string& string(std::string_view key) const;
  /// Returns the boolean argument `key`, or throws the channel's "invalid args" error.
  bool boolean(std::string_view key) const;
  /// Returns the array argument `key`, or throws the channel's "invalid args" error.
  const Json& array(std::string_view key) const;
  /// Returns the object argument `key`, or throws the channel's "invalid args" error.
  const Json& object(std::string_view key) const;
  /// Returns the number argument `key`, or throws the channel's "invalid args" error.
  double number(std::string_view key) const;
  /// Returns the bytes argument `key` (a Uint8Array on the page), or throws the channel's
  /// "invalid args" error.
  const Json::binary_t& bytes(std::string_view key) const;

 private:
  const Json& required(std::string_view key) const;
  [[noreturn]] void invalid(std::string_view key, std::string_view detail) const;

  std::string command_;
  Json object_;
};

/// Where a command runs: on the main thread; on the one ordered lane, a single worker that runs
/// its calls one after another in arrival order (every command that reads or writes the stores,
/// so they are never touched from two threads and a save waits for the disk off the main
/// thread); or on any worker of the task pool.
enum class Runs { main_thread, ordered, worker };

/// Who is asking: the application's own page (the top document of a window) or a module
/// document in one of its frames.
enum class Caller { page, module_frame };

/// Who may call a command: by default the page only, never a module frame.
struct Access {
  bool page = true;
  bool module_frame = false;
};

using Handler = std::function<Json(const Args&)>;

struct Command {
  Runs runs = Runs::main_thread;
  Handler handler;
  /// For a worker command: runs on the main thread before the call is queued and may refuse it
  /// by throwing CommandError, so a refusal never waits behind other work.
  std::function<void()> admit = {};
  Access access = {};
};

/// What a call produced: its result, or the value it was rejected with.
struct Outcome {
  bool ok = true;
  Json value;
};

/// The commands of the application's window: the one list of what exists and who may call it.
class Dispatcher {
 public:
  /// A dispatcher for the window labelled `window`; calls from any other window are refused.
  explicit Dispatcher(std::string window) : window_(std::move(window)) {}

  /// Registers a command under `name`; a second registration of a name replaces the first.
  void add(std::string name, Command command) { commands_[std::move(name)] = std::move(command); }

  /// The registered commands' names, in order.
  std::vector<std::string> names() const;

  /// Finds the command that a caller in a window may call; null, with the outcome that refuses
  /// it in `refusal`, when there is none or its access does not admit the caller.
  const Command* lookup(std::string_view window, std::string_view name, Outcome& refusal,
                        Caller caller = Caller::page) const;

  /// Runs a looked-up command with its arguments (moved in, never copied), turning every failure
  /// into a rejection.
  static Outcome run(const Command& command, std::string_view name, Json args);

  /// Runs a command's admission check: ok, or the rejection it threw.
  static Outcome admit(const Command& command);

 private:
  std::string window_;
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace lumifa::ipc
