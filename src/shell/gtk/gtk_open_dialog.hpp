// The native open dialog on GTK: one existing local file of the request's types, modal to the window.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "shell/gtk/gtk_save_dialog.hpp"
#include "shell/shell.hpp"

namespace lumifa::shell::gtk {

/// Opens the dialog on the main thread without blocking it; `done` runs there once it closes.
/// Returns the dialog, which a response of GTK_RESPONSE_CANCEL closes as cancelled.
GtkWidget* open_open_dialog(GtkWindow* parent, const OpenDialogRequest& request, std::function<void(SaveChoice)> done);

}  // namespace lumifa::shell::gtk
