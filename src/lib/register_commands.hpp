// The host's five commands as the command channel sees them.
#pragma once

#include "app_config/app_config.hpp"
#include "commands/capture_cmd.hpp"
#include "ipc/dispatch.hpp"
#include "shell/shell.hpp"

namespace lumifa::app {

/// Registers cmd_get_app_info, prefs_get, fav_toggle and recent_touch (main thread) and
/// export_png (worker). `prefs` must outlive the dispatcher; `dialog` opens the save dialog.
void register_commands(ipc::Dispatcher& dispatcher, config::ConfigStore& prefs, shell::SaveDialog dialog);

/// Registers capture_stage (worker), which takes pictures of the page through `ops`.
void register_capture_command(ipc::Dispatcher& dispatcher, commands::CaptureOps ops);

}  // namespace lumifa::app
