#include "shell/gtk/gtk_open_dialog.hpp"

#include <future>
#include <stdexcept>
#include <string>

#include "shell/gtk/glib_util.hpp"

namespace lumifa::shell::gtk {
namespace {

struct Outcome {
  std::optional<std::filesystem::path> path;
  std::string error;
};

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  Outcome outcome;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      outcome.path = std::filesystem::path(file);
      g_free(file);
    } else {
      outcome.error = "所选文件不是本地文件";
    }
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
  static_cast<std::promise<Outcome>*>(data)->set_value(std::move(outcome));
}

}  // namespace

std::optional<std::filesystem::path> run_open_dialog(const std::function<GtkWindow*()>& parent, const OpenDialogRequest& request) {
  std::promise<Outcome> chosen;
  on_main_thread([&] {
    GtkWindow* owner = parent();
    GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, owner, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    for (const auto& extension : request.extensions) gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_window_set_modal(GTK_WINDOW(dialog), owner != nullptr);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), &chosen);
    gtk_widget_show(dialog);
  });
  Outcome outcome = chosen.get_future().get();
  if (!outcome.error.empty()) throw std::runtime_error(outcome.error);
  return outcome.path;
}

}  // namespace lumifa::shell::gtk
