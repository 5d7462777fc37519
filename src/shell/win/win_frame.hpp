// What a system frame would give the frameless main window: resize edges (the web view leaves
// them free), the maximized size on the monitor's work area, the minimum size, full screen.
#pragma once

#include <windows.h>

namespace lumifa::shell::win {

/// Thickness of the resize edge and the smallest window, in pixels at 96 DPI.
inline constexpr int kResizeBorder = 5;
inline constexpr int kMinWidth = 800, kMinHeight = 600;

/// The hit-test answer for a point in window coordinates: one of the eight resize edges within
/// `border` pixels of the window's edge, else the client area. No edges while `resizable` is
/// false (maximized, full screen).
LRESULT hit_test(const RECT& window, POINT point, int border, bool resizable);

/// The area the web view covers in a client area of `width` × `height`: inset by the resize
/// border on every side while `resizable`, so that the window's own edges take the pointer.
RECT view_bounds(int width, int height, int border, bool resizable);

/// The window's pixel size for a size at 96 DPI.
int scaled(int pixels, UINT dpi);

/// Keeps the placement of a window in full screen and puts it back.
class FullScreen {
 public:
  bool active() const { return active_; }
  /// Covers the monitor the window is on, without the thick frame and above the taskbar.
  void enter(HWND window);
  /// Puts style and placement back as they were before enter().
  void leave(HWND window);

 private:
  bool active_ = false;
  LONG_PTR style_ = 0;
  WINDOWPLACEMENT placement_{};
};

}  // namespace lumifa::shell::win
