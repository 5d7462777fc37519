// What a window manager's frame would give the frameless main window: resize
// borders, the application icon and the real always-on-top state.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string_view>

namespace lumifa::shell::gtk {

/// Puts `content` into `window` under thin resize borders along all four edges
/// and corners, with the matching cursors. The borders hand a press to the
/// window manager as a resize and are gone while the window is maximized or
/// full screen.
void add_with_resize_borders(GtkWindow* window, GtkWidget* content);

/// Gives the application's windows their icon: the installed theme icon
/// `icon_name` when the icon theme has it, otherwise `svg` (the embedded
/// application icon) rendered at the usual sizes.
void set_app_icon(GtkWindow* window, const char* icon_name, std::string_view svg);

/// Calls `changed` with the window's keep-above state whenever the window
/// manager changes it, whoever asked for the change (the application or the
/// desktop).
void watch_keep_above(GtkWindow* window, std::function<void(bool above)> changed);

}  // namespace lumifa::shell::gtk
