/*
 * Reports the desktop's monitors and a window's framed rectangle as ScreenRect values. An X11
 * display is asked through RandR first; GDK's monitor list serves other displays, and X11 when
 * RandR yields nothing.
 */
#include "shell/gtk/gtk_screens.hpp"

#include <X11/extensions/Xrandr.h>
#include <gdk/gdkx.h>

namespace lumifa::shell::gtk {
namespace {

std::vector<ScreenRect> randr_monitors(GdkDisplay* display) {
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // Monitor objects came with RandR 1.5. The version is compared as one number: 1.5 gives 105 and
  // passes, 1.4 gives 104 and returns an empty list, which sends the caller to GDK.
  if (!XRRQueryExtension(xdisplay, &event_base, &error_base) || !XRRQueryVersion(xdisplay, &major, &minor) ||
      major * 100 + minor < 105)
    return {};
  int count = 0;
  // True limits the list to active monitors.
  XRRMonitorInfo* monitors = XRRGetMonitors(xdisplay, DefaultRootWindow(xdisplay), True, &count);
  std::vector<ScreenRect> screens;
  screens.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    screens.push_back({monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height});
  if (monitors) XRRFreeMonitors(monitors);
  return screens;
}

}  // namespace

std::vector<ScreenRect> desktop_screens(GdkDisplay* display) {
  if (GDK_IS_X11_DISPLAY(display))
    if (auto screens = randr_monitors(display); !screens.empty()) return screens;
  std::vector<ScreenRect> screens;
  screens.reserve(static_cast<std::size_t>(gdk_display_get_n_monitors(display)));
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    screens.push_back({area.x, area.y, area.width, area.height});
  }
  return screens;
}

ScreenRect window_rect(GtkWidget* window) {
  GdkRectangle frame{};
  // A widget not yet realized has no GdkWindow; the result is then all zeros.
  if (GdkWindow* native = gtk_widget_get_window(window)) gdk_window_get_frame_extents(native, &frame);
  return {frame.x, frame.y, frame.width, frame.height};
}

}  // namespace lumifa::shell::gtk
