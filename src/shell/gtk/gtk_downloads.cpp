#include "shell/gtk/gtk_downloads.hpp"

#include <filesystem>
#include <string>
#include <system_error>

#include "files/write_file.hpp"
#include "shell/gtk/gtk_save_dialog.hpp"
#include "shell/safe_file_name.hpp"

namespace lumifa::shell::gtk {
namespace {

struct Hooks {
  std::function<GtkWindow*()> window;
  std::function<void(const ipc::Json&)> report;
};

// What one download has come to so far; it lives as long as the download object.
struct Watch {
  explicit Watch(const Hooks* h) : hooks(h) {}
  const Hooks* hooks;
  std::string name;
  std::filesystem::path path;
  files::TempFile temp;  // what the engine writes to; it takes `path`'s name once complete
  std::string error;
  bool cancelled = false;
};

Watch& watch_of(WebKitDownload* download) { return *static_cast<Watch*>(g_object_get_data(G_OBJECT(download), "lumifa-watch")); }

// The dialog for a suggested name: PNG images get the export's filter, other files none.
SaveDialogRequest request_for(const std::string& name) {
  std::string extension = std::filesystem::path(name).extension().string();
  for (char& c : extension) c = static_cast<char>(g_ascii_tolower(c));
  SaveDialogRequest request;
  if (extension == ".png") request = {"PNG 图片", {"png"}, name};
  else request.suggested_name = name;
  return request;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  Watch& watch = watch_of(download);
  // A page's suggestion is a file name, never a place.
  watch.name = safe_file_name(suggested ? suggested : "");
  if (watch.name.empty()) watch.name = "download";
  g_object_ref(download);  // until the dialog has answered
  open_save_dialog(watch.hooks->window(), request_for(watch.name), [download](SaveChoice choice) {
    Watch& w = watch_of(download);
    std::error_code error;
    if (choice.path) w.temp = files::TempFile::create(choice.path->parent_path(), files::Owner::user, error);
    if (w.temp) {
      w.path = *choice.path;
      w.temp.close_stream();
      // The engine writes over the empty temporary file; the dialog has already asked before
      // the chosen file is replaced.
      webkit_download_set_allow_overwrite(download, TRUE);
      webkit_download_set_destination(download, w.temp.path().c_str());
    } else {
      if (choice.path) choice.error = error.message();
      w.error = choice.error;
      w.cancelled = choice.error.empty();
      webkit_download_cancel(download);
    }
    g_object_unref(download);
  });
  return TRUE;  // the destination is set once the dialog answers
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  Watch& watch = watch_of(download);
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    if (watch.error.empty()) watch.cancelled = true;
  } else if (watch.error.empty()) {
    watch.error = error->message;
  }
}

// "finished" follows "failed" too: it is the one place that reports.
void on_finished(WebKitDownload* download, gpointer) {
  Watch& watch = watch_of(download);
  ipc::Json outcome{{"name", watch.name}};
  std::error_code fault;
  const auto size = watch.temp ? std::filesystem::file_size(watch.temp.path(), fault) : 0;
  if (watch.cancelled) {
    outcome["status"] = "cancelled";
  } else if (!watch.error.empty()) {
    outcome["status"] = "failed";
    outcome["error"] = watch.error;
  } else if (!watch.temp || fault || size != webkit_download_get_received_data_length(download)) {
    outcome["status"] = "failed";
    outcome["error"] = fault ? fault.message() : "文件没有完整写入磁盘";
  } else if (const auto failed = watch.temp.commit(watch.path)) {
    outcome["status"] = "failed";
    outcome["error"] = failed.message();
  } else {
    outcome["status"] = "saved";
    outcome["path"] = watch.path.string();
  }
  watch.temp.discard();  // what a failed or cancelled download left
  watch.hooks->report(outcome);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_object_set_data_full(G_OBJECT(download), "lumifa-watch", new Watch(static_cast<const Hooks*>(data)),
                         [](gpointer w) { delete static_cast<Watch*>(w); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

}  // namespace

void handle_downloads(WebKitWebContext* context, std::function<GtkWindow*()> window,
                      std::function<void(const ipc::Json&)> report) {
  // The hooks live as long as the context that calls them.
  auto* hooks = new Hooks{std::move(window), std::move(report)};
  g_object_set_data_full(G_OBJECT(context), "lumifa-download-hooks", hooks, [](gpointer h) { delete static_cast<Hooks*>(h); });
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), hooks);
}

}  // namespace lumifa::shell::gtk
