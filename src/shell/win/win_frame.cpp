/*
 * Does the geometry of a window without a system frame and switches it in and out of full screen.
 * hit_test() and view_bounds() must be given the same border, so that the strip the view leaves
 * free is the strip that resizes.
 */
#include "shell/win/win_frame.hpp"

namespace lumifa::shell::win {

LRESULT hit_test(const RECT& window, POINT point, int border, bool resizable) {
  if (!resizable) return HTCLIENT;
  // The right and bottom bounds are exclusive. In a window from 0 to 800 with a border of 5, x
  // from 0 to 4 is the left edge and 795 to 799 the right.
  const bool left = point.x < window.left + border, right = point.x >= window.right - border;
  const bool top = point.y < window.top + border, bottom = point.y >= window.bottom - border;
  // Corners come first, as a point in one also lies on two plain edges.
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  return HTCLIENT;
}

RECT view_bounds(int width, int height, int border, bool resizable) {
  // A window of 10 pixels with a border of 5 would leave the view no room, so it gets the whole
  // area.
  if (!resizable || width <= 2 * border || height <= 2 * border) return {0, 0, width, height};
  return {border, border, width - border, height - border};
}

// MulDiv rounds to the nearest: 5 pixels at 144 DPI are 7.5 and become 8.
int scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

void FullScreen::enter(HWND window) {
  // Entering twice would overwrite the saved style and placement with those of full screen.
  if (active_) return;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  placement_.length = sizeof placement_;
  if (!GetWindowPlacement(window, &placement_) ||
      !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
    return;
  style_ = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, style_ & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
  const RECT& area = monitor.rcMonitor;
  SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
  active_ = true;
}

void FullScreen::leave(HWND window) {
  if (!active_) return;
  active_ = false;
  // The style goes back before the placement, so that the window is placed with its own frame
  // style.
  SetWindowLongPtrW(window, GWL_STYLE, style_);
  SetWindowPlacement(window, &placement_);
  // Moves nothing: the flags ignore the zeros, and SWP_FRAMECHANGED makes the window work out its
  // frame again for the restored style.
  SetWindowPos(window, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

}  // namespace lumifa::shell::win
