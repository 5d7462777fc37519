/*
 * Binds command names to handlers in the dispatcher: each entry takes its arguments from the call
 * and passes them, with a captured store, dialog or callback, to the code that does the work.
 * Store commands take the ordered lane, window commands the main thread, and the exports and the
 * import are wrapped by one_at_a_time around a shared slot. Stores are captured by reference,
 * while dialogs and callbacks are copied or moved into the handlers, so the Dialogs value itself
 * may be gone once registration ends.
 */
#include "app/register_commands.hpp"

#include <memory>
#include <utility>

#include "commands/export_cmd.hpp"
#include "commands/handout_cmd.hpp"
#include "commands/lesson_ink_cmd.hpp"
#include "commands/lessons_cmd.hpp"
#include "commands/one_at_a_time.hpp"
#include "commands/prefs_cmd.hpp"

namespace lumifa::app {

// Each registration is the command's one entry: its name, where it runs, its handler and who may
// call it. None sets an access of its own, so each is the page's only (ipc::Access's default):
// module documents never call the host.
void register_commands(ipc::Dispatcher& d, config::ConfigStore& prefs, config::LessonStore& lessons,
                       const Dialogs& dialogs) {
  using ipc::Args;
  using ipc::Runs;
  d.add("cmd_get_app_info", {Runs::main_thread, [](const Args&) { return commands::cmd_get_app_info(); }});
  // Even plain reads stay off the main thread: the record is reached only through
  // ConfigStore::with, and save_config holds that lock through its disk write, so a read during a
  // save has to wait.
  d.add("prefs_get", {Runs::ordered, [&prefs](const Args&) { return commands::prefs_get(prefs); }});
  d.add("fav_toggle", {Runs::ordered, [&prefs](const Args& a) { return commands::fav_toggle(prefs, a.string("id")); }});
  d.add("recent_touch",
        {Runs::ordered, [&prefs](const Args& a) { return commands::recent_touch(prefs, a.string("id")); }});
  d.add("presenter_screens_get",
        {Runs::ordered, [&prefs](const Args&) { return commands::presenter_screens_get(prefs); }});
  d.add("presenter_screens_set", {Runs::ordered, [&prefs](const Args& a) {
                                    return commands::presenter_screens_set(prefs, a.boolean("swapped"));
                                  }});
  using commands::one_at_a_time;
  // The init-capture copies the save dialog, because run() builds its Dialogs as a local that is
  // gone before a command runs; a captured reference would dangle. The slot is common to the
  // wrapped commands, the busy constant is the command's own.
  d.add("export_png",
        one_at_a_time(dialogs.one_at_a_time, commands::kExportBusy, [dialog = dialogs.save](const Args& a) {
          // Fetched in its own statement, so the name is looked up before the data; as two
          // arguments of one call, their order would be unspecified.
          const std::string& name = a.string("name");
          return commands::export_png(dialog, name, a.bytes("data"));
        }));
  d.add("lessons_get", {Runs::ordered, [&lessons](const Args&) { return commands::lessons_get(lessons); }});
  d.add("lessons_save",
        {Runs::ordered, [&lessons](const Args& a) { return commands::lessons_save(lessons, a.array("lessons")); }});
  d.add("lesson_export",
        one_at_a_time(dialogs.one_at_a_time, commands::kLessonExportBusy, [dialog = dialogs.save](const Args& a) {
          return commands::lesson_export(dialog, a.object("lesson"));
        }));
  // Uses the open dialog but the same slot as the saves, so an import and an export exclude each
  // other.
  d.add("lesson_import",
        one_at_a_time(dialogs.one_at_a_time, commands::kLessonImportBusy,
                      [dialog = dialogs.open](const Args&) { return commands::lesson_import(dialog); }));
}

void register_lesson_ink_commands(ipc::Dispatcher& d, commands::LessonInkStore& ink) {
  using ipc::Args;
  using ipc::Runs;
  d.add("lesson_ink_get",
        {Runs::ordered, [&ink](const Args& a) { return commands::lesson_ink_get(ink, a.string("lesson")); }});
  d.add("lesson_ink_save", {Runs::ordered, [&ink](const Args& a) {
                              return commands::lesson_ink_save(ink, a.string("lesson"), a.object("pages"));
                            }});
}

void register_lesson_exports(ipc::Dispatcher& d, const Dialogs& dialogs, commands::HandoutPdf handout_pdf) {
  using commands::one_at_a_time;
  d.add("deck_export",
        one_at_a_time(dialogs.one_at_a_time, commands::kDeckExportBusy,
                      [dialog = dialogs.save](const ipc::Args& a) { return commands::deck_export(dialog, a); }));
  // Registration only stores the callback and must not call it: the one run() passes follows a
  // reference to a shell pointer that is still null at this point.
  d.add("handout_export", one_at_a_time(dialogs.one_at_a_time, commands::kHandoutExportBusy,
                                        [dialog = dialogs.save, pdf = std::move(handout_pdf)](const ipc::Args& a) {
                                          return commands::handout_export(dialog, pdf, a);
                                        }));
}

void register_capture_command(ipc::Dispatcher& d, commands::CaptureOps ops,
                              std::shared_ptr<commands::OneAtATime> dialogs) {
  // Shared because the entry holds two callables, the worker's and the admitting one, which must
  // act on the same StageCapture; it lives as long as either of them.
  auto capture = std::make_shared<commands::StageCapture>(std::move(ops), std::move(dialogs));
  d.add("capture_stage",
        {ipc::Runs::worker, [capture](const ipc::Args& a) { return (*capture)(a); }, [capture] { capture->admit(); }});
}

void register_presenter_commands(ipc::Dispatcher& d, PresenterOps ops) {
  using ipc::Args;
  using ipc::Json;
  using ipc::Runs;
  d.add("presenter_window_open",
        {Runs::main_thread, [open = std::move(ops.open)](const Args&) -> Json { return open(); }});
  // The callback returns nothing, so the handler answers null; the spelled-out Json return type
  // turns nullptr into that value.
  d.add("presenter_window_close", {Runs::main_thread, [close = std::move(ops.close)](const Args&) -> Json {
                                     close();
                                     return nullptr;
                                   }});
  // A null answer says that the relay call returned, not that a page received the message.
  d.add("present_relay", {Runs::main_thread, [relay = std::move(ops.relay)](const Args& a) -> Json {
                            relay(a.object("message"));
                            return nullptr;
                          }});
}

}  // namespace lumifa::app
