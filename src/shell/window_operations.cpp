/*
 * Maps window command names to small functions in one constant table, which is walked both to
 * register handlers and to list the names. A dispatched call fetches the current window, then
 * hands it and the arguments to the entry's function, whose Json is the result.
 */
#include "shell/window_operations.hpp"

namespace lumifa::shell {
namespace {

using ipc::Json;

struct WindowOperation {
  const char* name;
  // A plain function pointer, so a table lambda can capture nothing and gets its window as a
  // parameter.
  Json (*act)(WindowControl& window, const ipc::Args& args);
};

// The comma operator runs a void call first, then yields `Json()`, a null result; the two `is_`
// queries return a boolean.
const WindowOperation kWindowOperations[] = {
    {"shell:window.minimize", [](WindowControl& w, const ipc::Args&) { return w.minimize(), Json(); }},
    {"shell:window.toggle_maximize", [](WindowControl& w, const ipc::Args&) { return w.toggle_maximize(), Json(); }},
    {"shell:window.is_maximized", [](WindowControl& w, const ipc::Args&) { return Json(w.is_maximized()); }},
    {"shell:window.is_always_on_top", [](WindowControl& w, const ipc::Args&) { return Json(w.is_always_on_top()); }},
    {"shell:window.set_always_on_top",
     [](WindowControl& w, const ipc::Args& args) { return w.set_always_on_top(args.boolean("value")), Json(); }},
    {"shell:window.set_focus", [](WindowControl& w, const ipc::Args&) { return w.set_focus(), Json(); }},
    {"shell:window.start_dragging", [](WindowControl& w, const ipc::Args&) { return w.start_dragging(), Json(); }},
    {"shell:window.destroy", [](WindowControl& w, const ipc::Args&) { return w.destroy(), Json(); }},
};

}  // namespace

void register_window_operations(ipc::Dispatcher& dispatcher, const std::function<WindowControl*()>& current) {
  for (const auto& op : kWindowOperations) {
    dispatcher.add(op.name, {ipc::Runs::main_thread, [current, act = op.act](const ipc::Args& args) -> Json {
                               // Copies `current` and the pointer, since the handler outlives this
                               // call; whatever `current` refers to must live as long.
                               WindowControl* window = current();
                               // Looked up on every call, so a window that went away after
                               // registration is noticed before the dereference below.
                               if (!window) throw ipc::CommandError{"the window is gone"};
                               return act(*window, args);
                             }});
  }
}

std::vector<std::string> window_operation_names() {
  std::vector<std::string> names;
  for (const auto& op : kWindowOperations) names.emplace_back(op.name);
  return names;
}

}  // namespace lumifa::shell
