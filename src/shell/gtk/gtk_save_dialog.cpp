/*
 * Opens the save dialog and holds what the open dialog shares with it: the folders remembered for
 * the run and the handling of the response. A dialog starts in starting_folder; answer_once later
 * turns its response into a SaveChoice, closes it and runs the callback, which stores the chosen
 * file's folder through last_folder.
 */
#include "shell/gtk/gtk_save_dialog.hpp"


#include <memory>
#include <system_error>

namespace lumifa::shell::gtk {
namespace {}  // namespace

// Returns a reference, so callers also write through it. There is one slot for pictures and one
// for every other start; they are not locked, so keep to the main thread.
std::string& last_folder(DialogFolder start) {
  static std::string folders[2];
  return folders[start == DialogFolder::pictures ? 0 : 1];
}

std::string starting_folder(DialogFolder start) {
  // With an error code, a folder that cannot be examined counts as missing instead of throwing.
  std::error_code error;
  if (!last_folder(start).empty() && std::filesystem::is_directory(last_folder(start), error))
    return last_folder(start);
  const char* special =
      g_get_user_special_dir(start == DialogFolder::pictures ? G_USER_DIRECTORY_PICTURES : G_USER_DIRECTORY_DOCUMENTS);
  if (special && std::filesystem::is_directory(special, error)) return special;
  return g_get_home_dir();
}

void answer_once(GtkWidget* chooser, std::function<void(SaveChoice)> done) {
  // The signal connection takes over this heap copy; the release function below frees it when the
  // connection ends.
  auto callback = std::make_unique<std::function<void(SaveChoice)>>(std::move(done));
  g_signal_connect_data(
      chooser, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
        SaveChoice choice;
        if (response == GTK_RESPONSE_ACCEPT) {
          if (gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
            choice.path = std::filesystem::path(file);
            g_free(file);
          } else {
            choice.error = "所选位置不是本地文件路径";
          }
        }
        auto& finish = *static_cast<std::function<void(SaveChoice)>*>(data);
        // Taken out and left empty before the destroy, which ends the connection: the release
        // function would otherwise answer a second time, as cancelled. After the destroy, `finish`
        // may no longer exist, so the local copy is run.
        auto run = std::exchange(finish, nullptr);
        gtk_widget_destroy(GTK_WIDGET(d));
        if (run) run(std::move(choice));
      }),
      callback.release(),
      [](gpointer data, GClosure*) {
        // A dialog destroyed with its window still answers once, as cancelled.
        std::unique_ptr<std::function<void(SaveChoice)>> finish(static_cast<std::function<void(SaveChoice)>*>(data));
        if (*finish) (*finish)(SaveChoice{});
      },
      GConnectFlags(0));
}

GtkWidget* open_save_dialog(GtkWindow* parent, const SaveDialogRequest& request, std::function<void(SaveChoice)> done) {
  // GTK's own catalogue translates its button labels, as in its other dialogs.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                  g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
                                                  g_dgettext("gtk30", "_Save"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // Without extensions no filter is added, and the chooser shows all files.
  if (!request.extensions.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    for (const auto& extension : request.extensions) gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  // GTK asks about an existing file before it sends the accept response, so an accepted path needs
  // no further question.
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, starting_folder(request.folder).c_str());
  gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());

  answer_once(dialog, [done = std::move(done), start = request.folder](SaveChoice choice) {
    if (choice.path) last_folder(start) = choice.path->parent_path().string();
    done(std::move(choice));
  });
  gtk_widget_show(dialog);
  return dialog;
}

}  // namespace lumifa::shell::gtk
