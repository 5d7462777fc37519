#include "lib/register_commands.hpp"

#include "commands/export_cmd.hpp"
#include "commands/lessons_cmd.hpp"
#include "commands/prefs_cmd.hpp"

namespace lumifa::app {

void register_commands(ipc::Dispatcher& d, config::ConfigStore& prefs, config::LessonStore& lessons, Dialogs dialogs) {
  using ipc::Args;
  using ipc::Runs;
  d.add("cmd_get_app_info", {Runs::main_thread, [](const Args&) { return commands::cmd_get_app_info(); }});
  d.add("prefs_get", {Runs::main_thread, [&prefs](const Args&) { return commands::prefs_get(prefs); }});
  d.add("fav_toggle", {Runs::main_thread, [&prefs](const Args& a) { return commands::fav_toggle(prefs, a.string("id")); }});
  d.add("recent_touch", {Runs::main_thread, [&prefs](const Args& a) { return commands::recent_touch(prefs, a.string("id")); }});
  d.add("export_png", {Runs::worker, [dialog = dialogs.save](const Args& a) {
                         return commands::export_png(dialog, a.string("name"), a.string("data"));
                       }});
  d.add("lessons_get", {Runs::main_thread, [&lessons](const Args&) { return commands::lessons_get(lessons); }});
  d.add("lessons_save",
        {Runs::main_thread, [&lessons](const Args& a) { return commands::lessons_save(lessons, a.array("lessons")); }});
  d.add("lesson_export", {Runs::worker, [dialog = dialogs.save](const Args& a) {
                            return commands::lesson_export(dialog, a.object("lesson"));
                          }});
  d.add("lesson_import", {Runs::worker, [dialog = std::move(dialogs.open)](const Args&) { return commands::lesson_import(dialog); }});
}

}  // namespace lumifa::app
