// Which screen shows what while presenting with a second screen: the show goes full screen on a
// screen the main window is not on (the projector), the presenter view on the window's own screen.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace lumifa::shell {

/// A screen's rectangle in desktop pixels.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const ScreenRect&) const = default;
};

/// The screens of a show with a presenter view, as indices into the desktop's list.
struct ScreenRoles {
  std::size_t projector = 0;
  std::size_t presenter = 0;
  bool operator==(const ScreenRoles&) const = default;
};

/// Returns the index of the screen holding most of `window` (the first of equal ones), or 0 when
/// none holds any of it.
std::size_t screen_of(const std::vector<ScreenRect>& screens, const ScreenRect& window);

/// Chooses the screens for a show: none when the desktop has no second screen (a mirrored screen,
/// with the same rectangle as the window's, is no second one), else the presenter view on the
/// screen `window_screen` and the show on the largest other screen (the first of equal ones);
/// `swap` exchanges the two. A `window_screen` past the list counts as the first screen.
std::optional<ScreenRoles> choose_screens(const std::vector<ScreenRect>& screens, std::size_t window_screen, bool swap);

}  // namespace lumifa::shell
