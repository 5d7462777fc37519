// The bare-engine baseline for the start-up benchmark: a plain GTK window with one WebKit view
// loading the built catalogue document from disk, shown when the first load finishes — what
// Lumifa does, without its origin, bridge, logging or configuration.
//
// Usage: lumifa-baseline <content-folder>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: lumifa-baseline <content-folder>\n";
    return 2;
  }
  gtk_init(nullptr, nullptr);
  const std::string uri = "file://" + std::filesystem::absolute(std::filesystem::path(argv[1]) / "index.html").string();

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  GtkWidget* view = webkit_web_view_new_with_settings(settings);
  g_object_unref(settings);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Lumifa baseline");
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 918);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show(view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer w) {
                     if (event == WEBKIT_LOAD_FINISHED) gtk_window_present(GTK_WINDOW(w));
                   }),
                   window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri.c_str());
  gtk_main();
  return 0;
}
