/*
 * Lends a worker thread a dialog: the opening is posted to the main loop, and the worker blocks on
 * a future until the dialog's answer or an earlier cancellation fulfils it.
 */
#include "shell/gtk/gtk_dialogs.hpp"

#include <future>
#include <stdexcept>
#include <vector>

#include "shell/gtk/glib_util.hpp"

namespace lumifa::shell::gtk {

std::optional<std::filesystem::path> DialogRunner::run(const Open& open) {
  std::promise<SaveChoice> chosen;
  on_main_thread([this, &open, &chosen] {
    if (cancelled_) return chosen.set_value({});
    GtkWidget* dialog = open(parent_(), [&chosen](SaveChoice choice) { chosen.set_value(std::move(choice)); });
    open_.insert(dialog);
    g_signal_connect(dialog, "destroy",
                     G_CALLBACK(+[](GtkWidget* d, gpointer self) { static_cast<DialogRunner*>(self)->open_.erase(d); }),
                     this);
  });
  // This wait keeps `open` and `chosen` alive for the main-thread callbacks, which hold them by
  // reference.
  SaveChoice choice = chosen.get_future().get();
  if (!choice.error.empty()) throw std::runtime_error(choice.error);
  return choice.path;
}

void DialogRunner::cancel_all() {
  cancelled_ = true;
  // Walks a copy, because a dialog destroyed by its response erases itself from `open_`.
  for (GtkWidget* dialog : std::vector(open_.begin(), open_.end()))
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
}

}  // namespace lumifa::shell::gtk
