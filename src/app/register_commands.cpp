#include "app/register_commands.hpp"

#include <memory>

#include "commands/export_cmd.hpp"
#include "commands/lessons_cmd.hpp"
#include "commands/prefs_cmd.hpp"

namespace lumifa::app {

// Each registration is the command's one entry: its name, where it runs, its handler and who may
// call it. None sets an access of its own, so each is the page's only (ipc::Access's default):
// module documents never call the host.
void register_commands(ipc::Dispatcher& d, config::ConfigStore& prefs, config::LessonStore& lessons, Dialogs dialogs) {
  using ipc::Args;
  using ipc::Runs;
  d.add("cmd_get_app_info", {Runs::main_thread, [](const Args&) { return commands::cmd_get_app_info(); }});
  d.add("prefs_get", {Runs::ordered, [&prefs](const Args&) { return commands::prefs_get(prefs); }});
  d.add("fav_toggle", {Runs::ordered, [&prefs](const Args& a) { return commands::fav_toggle(prefs, a.string("id")); }});
  d.add("recent_touch", {Runs::ordered, [&prefs](const Args& a) { return commands::recent_touch(prefs, a.string("id")); }});
  auto slot = std::make_shared<commands::ExportSlot>();
  d.add("export_png", {Runs::worker,
                       [dialog = dialogs.save, slot](const Args& a) {
                         struct Release {
                           commands::ExportSlot& slot;
                           ~Release() { slot.release(); }
                         } release{*slot};
                         const std::string& name = a.string("name");
                         return commands::export_png(dialog, name, a.bytes("data"));
                       },
                       [slot] { slot->claim(); }});
  d.add("lessons_get", {Runs::ordered, [&lessons](const Args&) { return commands::lessons_get(lessons); }});
  d.add("lessons_save",
        {Runs::ordered, [&lessons](const Args& a) { return commands::lessons_save(lessons, a.array("lessons")); }});
  d.add("lesson_export", {Runs::worker, [dialog = dialogs.save](const Args& a) {
                            return commands::lesson_export(dialog, a.object("lesson"));
                          }});
  d.add("lesson_import", {Runs::worker, [dialog = std::move(dialogs.open)](const Args&) { return commands::lesson_import(dialog); }});
}

void register_capture_command(ipc::Dispatcher& d, commands::CaptureOps ops) {
  auto capture = std::make_shared<commands::StageCapture>(std::move(ops));
  d.add("capture_stage", {ipc::Runs::worker, [capture](const ipc::Args& a) { return (*capture)(a); }});
}

}  // namespace lumifa::app
