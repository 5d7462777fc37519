// The presenter window: a second top-level window on the teacher's screen while the main window
// shows a lesson on the projector. Its web view shows the catalogue's document at the presenter
// view's fragment, on the app's own origin, with the bridge and commands of the main page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/command_channel.hpp"

namespace lumifa::shell::gtk {

/// What the presenter window's view is built from: the main view's web context, its command
/// channel and document; `automation` as for the main view.
struct PresenterViewSource {
  WebKitWebContext* context = nullptr;
  CommandChannel* channel = nullptr;
  std::string document;
  bool automation = false;
};

class PresenterWindow {
 public:
  /// Opens the window maximized on the screen `area` (desktop pixels). `view_slot` holds its view
  /// while it exists (the message transport reads it) and must outlive every window; `on_gone` is
  /// called when the window is destroyed by anything but this object's destructor.
  PresenterWindow(const PresenterViewSource& source, const GdkRectangle& area, WebKitWebView*& view_slot,
                  std::function<void()> on_gone);
  /// Destroys the window if it is still there.
  ~PresenterWindow();
  PresenterWindow(const PresenterWindow&) = delete;
  PresenterWindow& operator=(const PresenterWindow&) = delete;

 private:
  static void on_destroy(GtkWidget*, gpointer self);

  GtkWidget* window_ = nullptr;
  WebKitWebView*& view_slot_;
  std::function<void()> on_gone_;
};

}  // namespace lumifa::shell::gtk
