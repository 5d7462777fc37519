// The host's commands as the command channel sees them.
#pragma once

#include <functional>
#include <memory>
#include "app_config/app_config.hpp"
#include "app_config/lessons.hpp"

#include "commands/capture_cmd.hpp"
#include "commands/handout_cmd.hpp"
#include "commands/lesson_ink_cmd.hpp"
#include "commands/one_at_a_time.hpp"
#include "ipc/dispatch.hpp"
#include "shell/shell.hpp"

namespace lumifa::app {

/// The native file dialogs the commands open, and the slot that lets one of them be open at a
/// time (export_png, lesson_export, lesson_import, deck_export, handout_export and a capture's save
/// share it).
struct Dialogs {
  shell::SaveDialog save;
  shell::OpenDialog open;
  std::shared_ptr<commands::OneAtATime> one_at_a_time = std::make_shared<commands::OneAtATime>();
};

/// Registers the application's commands, each callable by the page and by no module frame:
/// cmd_get_app_info (main thread); prefs_get, fav_toggle, recent_touch, presenter_screens_get,
/// presenter_screens_set, lessons_get and lessons_save (the ordered lane: they read or write the stores, and a save
/// waits for the disk); export_png, lesson_export and lesson_import (worker). `prefs` and `lessons` must outlive the
/// dispatcher.
void register_commands(ipc::Dispatcher& dispatcher, config::ConfigStore& prefs, config::LessonStore& lessons,
                       const Dialogs& dialogs);

/// Registers lesson_ink_get and lesson_ink_save (the ordered lane, like lessons_save), callable by
/// the page only. `ink` must outlive the dispatcher.
void register_lesson_ink_commands(ipc::Dispatcher& dispatcher, commands::LessonInkStore& ink);

/// Registers the lesson's exports, deck_export and handout_export (worker, sharing the dialog slot
/// of `dialogs`); `handout_pdf` lays the handout out (shell::Shell::handout_pdf).
void register_lesson_exports(ipc::Dispatcher& dispatcher, const Dialogs& dialogs, commands::HandoutPdf handout_pdf);

/// Registers capture_stage (worker), which takes pictures of the page through `ops` and saves
/// them holding the dialog slot `dialogs` (Dialogs::one_at_a_time).
void register_capture_command(ipc::Dispatcher& dispatcher, commands::CaptureOps ops,
                              std::shared_ptr<commands::OneAtATime> dialogs = std::make_shared<commands::OneAtATime>());

/// What the presenter commands do, on the main thread: open the presenter window (the shell's
/// open_presenter_window with the screens setting), close it, and pass a message between the
/// show and the presenter view.
struct PresenterOps {
  std::function<bool()> open;
  std::function<void()> close;
  std::function<void(const ipc::Json& message)> relay;
};

/// The event that carries a relayed message to every page.
inline constexpr const char* kPresentRelayEvent = "present://relay";

/// Registers presenter_window_open (whether a presenter window opened),
/// presenter_window_close and present_relay ({message}: an object, emitted to every page as
/// kPresentRelayEvent), all on the main thread.
void register_presenter_commands(ipc::Dispatcher& dispatcher, PresenterOps ops);

}  // namespace lumifa::app
