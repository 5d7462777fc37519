#include "shell/gtk/gtk_fullscreen_escape.hpp"

namespace lumifa::shell::gtk {
namespace {

constexpr const char* kInFullscreen = "lumifa-in-fullscreen";

gboolean on_fullscreen_change(WebKitWebView* view, gpointer entered) {
  g_object_set_data(G_OBJECT(view), kInFullscreen, entered);
  return FALSE;  // the engine goes on to enter or leave it
}

gboolean on_key(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape || !g_object_get_data(G_OBJECT(widget), kInFullscreen)) return FALSE;
  // The page may take Esc first (a presenting tool that is on) by cancelling the event.
  webkit_web_view_evaluate_javascript(
      WEBKIT_WEB_VIEW(widget),
      "document.fullscreenElement && "
      "window.dispatchEvent(new Event('lumifa-fullscreen-escape', { cancelable: true })) && "
      "document.exitFullscreen().catch(() => {})",
      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  return TRUE;
}

}  // namespace

void leave_fullscreen_on_escape(WebKitWebView* view) {
  g_signal_connect(view, "enter-fullscreen", G_CALLBACK(on_fullscreen_change), GINT_TO_POINTER(1));
  g_signal_connect(view, "leave-fullscreen", G_CALLBACK(on_fullscreen_change), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key), nullptr);
}

}  // namespace lumifa::shell::gtk
