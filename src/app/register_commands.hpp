// The host's commands as the command channel sees them.
#pragma once

#include "app_config/app_config.hpp"
#include "app_config/lessons.hpp"
#include "commands/capture_cmd.hpp"
#include "ipc/dispatch.hpp"
#include "shell/shell.hpp"

namespace lumifa::app {

/// The native file dialogs the commands open.
struct Dialogs {
  shell::SaveDialog save;
  shell::OpenDialog open;
};

/// Registers the application's commands, each callable by the page and by no module frame:
/// cmd_get_app_info (main thread); prefs_get, fav_toggle, recent_touch, lessons_get and
/// lessons_save (the ordered lane: they read or write the stores, and a save waits for the disk);
/// export_png, lesson_export and lesson_import (worker). `prefs` and `lessons` must outlive the
/// dispatcher.
void register_commands(ipc::Dispatcher& dispatcher, config::ConfigStore& prefs, config::LessonStore& lessons, Dialogs dialogs);

/// Registers capture_stage (worker), which takes pictures of the page through `ops`.
void register_capture_command(ipc::Dispatcher& dispatcher, commands::CaptureOps ops);

}  // namespace lumifa::app
