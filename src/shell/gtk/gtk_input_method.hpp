// The web view's input method, talking to the desktop's input method through the main window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace lumifa::shell::gtk {

/// Gives `view` an input-method context whose GTK input method (XIM, fcitx, ibus or GTK's own,
/// as the session picks) has `window` as its client window. The engine's own context gives the
/// view's window instead; XIM then turns that into a native X window, and the view, presenting
/// its frames through shared memory, stops drawing from then on.
void use_window_input_method(WebKitWebView* view, GtkWindow* window);

}  // namespace lumifa::shell::gtk
