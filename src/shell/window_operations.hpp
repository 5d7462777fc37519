// The shell's own operations on its window, which the page reaches as "shell:window.*" commands:
// one table, from which both the host's registrations and the page bridge's window object take
// their names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ipc/dispatch.hpp"

namespace lumifa::shell {

/// What a window shell does for the window operations; called on the main thread.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual void minimize() = 0;
  virtual void toggle_maximize() = 0;
  virtual bool is_maximized() = 0;
  virtual bool is_always_on_top() = 0;
  virtual void set_always_on_top(bool above) = 0;
  virtual void set_focus() = 0;
  /// Hands the primary press that is still held to the window manager, which moves the window.
  virtual void start_dragging() = 0;
  /// Destroys the window once the reply has gone out.
  virtual void destroy() = 0;
};

/// Registers every window operation on the main thread; each acts on `current()`, or is rejected
/// with "the window is gone" when that is null.
void register_window_operations(ipc::Dispatcher& dispatcher, const std::function<WindowControl*()>& current);

/// The commands' names, "shell:window.minimize" and the rest, in the table's order.
std::vector<std::string> window_operation_names();

}  // namespace lumifa::shell
