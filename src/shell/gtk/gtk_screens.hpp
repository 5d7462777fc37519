// The desktop's screens as the window manager places windows on them.
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "shell/screens.hpp"

namespace lumifa::shell::gtk {

/// Lists the desktop's screens in desktop pixels. On X11 they are RandR's active monitors, read
/// directly: GDK 3 leaves out a monitor without an output of its own (what `xrandr --setmonitor`
/// makes of one wide display split in two, or of a virtual display), which the window manager
/// and the user treat as a screen all the same. Elsewhere, GDK's monitors.
std::vector<ScreenRect> desktop_screens(GdkDisplay* display);

/// The rectangle of a window with its frame, in desktop pixels.
ScreenRect window_rect(GtkWidget* window);

}  // namespace lumifa::shell::gtk
