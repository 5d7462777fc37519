/*
 * Builds a modal file chooser for one existing local file, with the request's extensions as the
 * preselected filter. The dialog is set up first, then given to answer_once, which turns the
 * response into a SaveChoice, and shown last. On the way to the caller, a chosen path updates the
 * folder that later dialogs of the same kind start in.
 */
#include "shell/gtk/gtk_open_dialog.hpp"

#include <utility>

namespace lumifa::shell::gtk {

GtkWidget* open_open_dialog(GtkWindow* parent, const OpenDialogRequest& request, std::function<void(SaveChoice)> done) {
  // GTK's own catalogue translates its button labels, as in its other dialogs.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                  g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
                                                  g_dgettext("gtk30", "_Open"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, request.filter_name.c_str());
  // Extensions are given without the dot: "txt" becomes the pattern "*.txt".
  for (const auto& extension : request.extensions) gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);
  // A file saved under another name (a mail attachment's "lesson.txt") can still be picked.
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "所有文件");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  gtk_file_chooser_set_filter(chooser, filter);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, starting_folder(request.folder).c_str());
  answer_once(dialog, [done = std::move(done), start = request.folder](SaveChoice choice) {
    // The path must be read before the move below hands it over; a cancelled dialog leaves the
    // remembered folder as it was.
    if (choice.path) last_folder(start) = choice.path->parent_path().string();
    done(std::move(choice));
  });
  gtk_widget_show(dialog);
  return dialog;
}

}  // namespace lumifa::shell::gtk
