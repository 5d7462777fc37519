// Downloads that pages start (a link with a download name, a blob or data URL): each one goes
// to a file the user places with the save dialog, and its outcome is reported to the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "ipc/dispatch.hpp"

namespace lumifa::shell::gtk {

/// The application event that carries a download's outcome: {name, status, path | error}, with
/// status "saved" (the file is on disk with every byte), "cancelled" or "failed".
inline constexpr const char* kDownloadEvent = "shell://download";

/// Handles every download of `context`: the save dialog (modal to `window()`) picks the file,
/// and `report` gets the outcome on the main thread once the download has ended.
void handle_downloads(WebKitWebContext* context, std::function<GtkWindow*()> window,
                      std::function<void(const ipc::Json&)> report);

}  // namespace lumifa::shell::gtk
