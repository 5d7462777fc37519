// The native save dialog on GTK: modal to the window, in the user's language, starting in the
// request's folder and then in the folder last chosen in this run from there.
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

/// The folder a dialog that asks for `start` opens in: the one last chosen from there in this
/// run (kept by `last_folder`), else the user's folder of that kind, else the home folder.
std::string& last_folder(DialogFolder start);
std::string starting_folder(DialogFolder start);

/// Calls `done` once, on the main thread, with what a file chooser dialog's response chose, and
/// closes the dialog; a dialog destroyed with its window answers as cancelled.
void answer_once(GtkWidget* chooser, std::function<void(SaveChoice)> done);

/// Opens the dialog on the main thread without blocking it; `done` runs there once it closes.
/// Returns the dialog, which a response of GTK_RESPONSE_CANCEL closes as cancelled.
GtkWidget* open_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, std::function<void(SaveChoice)> done);

}  // namespace lumifa::shell::gtk
