// Runs the native save and open dialogs for commands on worker threads: each dialog is shown on
// the main thread, modal to the window, while the asking worker waits for its answer.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "shell/gtk/gtk_save_dialog.hpp"

namespace lumifa::shell::gtk {

class DialogRunner {
 public:
  /// Opens a dialog with its parent and the function to call once it answers; returns it.
  using Open = std::function<GtkWidget*(GtkWindow* parent, std::function<void(SaveChoice)> done)>;

  /// `parent()` gives the window the dialogs are modal to (null once it is gone).
  explicit DialogRunner(std::function<GtkWindow*()> parent) : parent_(std::move(parent)) {}

  /// Shows the dialog and waits for it: the chosen path, or none when cancelled or when the
  /// runner has been cancelled. Throws std::runtime_error with the dialog's error text. Call from
  /// a worker thread.
  std::optional<std::filesystem::path> run(const Open& open);

  /// Cancels every dialog on screen and answers every later one as cancelled. Main thread.
  void cancel_all();

 private:
  std::function<GtkWindow*()> parent_;
  std::set<GtkWidget*> open_;  // dialogs on screen (main thread only)
  bool cancelled_ = false;     // main thread only
};

}  // namespace lumifa::shell::gtk
