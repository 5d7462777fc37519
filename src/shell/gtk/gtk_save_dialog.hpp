// The native save dialog on GTK: modal to the window, in the user's language, starting in the
// Pictures folder and then in the folder last chosen in this run.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shell/shell.hpp"

namespace lumifa::shell::gtk {

/// What the user chose: a path, nothing (cancelled), or an error text when the chosen location
/// is not a local file.
struct SaveChoice {
  std::optional<std::filesystem::path> path;
  std::string error;
};

/// Opens the dialog on the main thread without blocking it; `done` runs there once it closes.
/// Returns the dialog, which a response of GTK_RESPONSE_CANCEL closes as cancelled.
GtkWidget* open_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, std::function<void(SaveChoice)> done);

}  // namespace lumifa::shell::gtk
