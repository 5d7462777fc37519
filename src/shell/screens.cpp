/*
 * Compares screens as rectangles: screen_of ranks them by overlap with the window, and
 * choose_screens pairs one index with the largest screen elsewhere.
 */
#include "shell/screens.hpp"

#include <algorithm>

namespace lumifa::shell {

std::size_t screen_of(const std::vector<ScreenRect>& screens, const ScreenRect& window) {
  const auto overlap = [&window](const ScreenRect& s) {
    const long long w = std::min(s.x + s.width, window.x + window.width) - std::max(s.x, window.x);
    const long long h = std::min(s.y + s.height, window.y + window.height) - std::max(s.y, window.y);
    // A window diagonally off a screen gives two negative extents, and -10 by -20 would count as
    // 200 pixels without this test.
    return w > 0 && h > 0 ? w * h : 0;
  };
  std::size_t best = 0;
  for (std::size_t i = 1; i < screens.size(); ++i)
    if (overlap(screens[i]) > overlap(screens[best])) best = i;
  return best;
}

std::optional<ScreenRoles> choose_screens(const std::vector<ScreenRect>& screens, std::size_t window_screen,
                                          bool swap) {
  if (screens.empty()) return std::nullopt;
  const std::size_t own = window_screen < screens.size() ? window_screen : 0;
  const auto area = [](const ScreenRect& r) { return static_cast<long long>(r.width) * r.height; };
  std::optional<std::size_t> other;
  for (std::size_t i = 0; i < screens.size(); ++i) {
    if (i == own || screens[i] == screens[own] || area(screens[i]) <= 0) continue;
    // Strictly greater, so the earlier of two equal screens stays chosen.
    if (!other || area(screens[i]) > area(screens[*other])) other = i;
  }
  if (!other) return std::nullopt;
  // Projector comes first: with own 0 and other 1 this gives {1, 0}, or {0, 1} swapped.
  return swap ? ScreenRoles{own, *other} : ScreenRoles{*other, own};
}

}  // namespace lumifa::shell
