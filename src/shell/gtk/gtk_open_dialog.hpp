// The native open dialog on GTK 3.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "shell/shell.hpp"

namespace lumifa::shell::gtk {

/// Shows a file chooser for one existing file of the request's types on the main thread, modal
/// to the window that `parent` returns there (none when it returns null), and waits for it.
/// Called from a worker thread. Throws std::runtime_error when the chosen file has no local path.
std::optional<std::filesystem::path> run_open_dialog(const std::function<GtkWindow*()>& parent, const OpenDialogRequest& request);

}  // namespace lumifa::shell::gtk
