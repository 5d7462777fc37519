/*
 * Binds command names to handlers that decode their arguments and call the command functions. The
 * preference commands run on the main thread and share one store by reference; export and capture
 * run on workers, with state kept alive by shared pointers inside the lambdas.
 */
#include "lib/register_commands.hpp"

#include <memory>

#include "commands/export_cmd.hpp"
#include "commands/prefs_cmd.hpp"

namespace lumifa::app {

void register_commands(ipc::Dispatcher& d, config::ConfigStore& prefs, shell::SaveDialog dialog) {
  using ipc::Args;
  using ipc::Runs;
  d.add("cmd_get_app_info", {Runs::main_thread, [](const Args&) { return commands::cmd_get_app_info(); }});
  d.add("prefs_get", {Runs::main_thread, [&prefs](const Args&) { return commands::prefs_get(prefs); }});
  d.add("fav_toggle", {Runs::main_thread, [&prefs](const Args& a) { return commands::fav_toggle(prefs, a.string("id")); }});
  d.add("recent_touch", {Runs::main_thread, [&prefs](const Args& a) { return commands::recent_touch(prefs, a.string("id")); }});
  // Shared by the admission check, which claims the slot on the main thread, and the handler,
  // which releases it on the worker.
  auto slot = std::make_shared<commands::ExportSlot>();
  d.add("export_png", {Runs::worker,
                       [dialog = std::move(dialog), slot](const Args& a) {
                         // Built before the arguments are decoded, so the slot is released even
                         // when a.string throws.
                         struct Release {
                           commands::ExportSlot& slot;
                           ~Release() { slot.release(); }
                         } release{*slot};
                         return commands::export_png(dialog, a.string("name"), a.string("data"));
                       },
                       [slot] { slot->claim(); }});
}

void register_capture_command(ipc::Dispatcher& d, commands::CaptureOps ops) {
  // std::function requires a copyable callable; through the shared pointer, copies of the handler
  // use the same StageCapture.
  auto capture = std::make_shared<commands::StageCapture>(std::move(ops));
  d.add("capture_stage", {ipc::Runs::worker, [capture](const ipc::Args& a) { return (*capture)(a); }});
}

}  // namespace lumifa::app
