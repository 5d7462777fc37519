// Esc in the page's full screen, handled by the page's own document.
#pragma once

#include <webkit2/webkit2.h>

namespace lumifa::shell::gtk {

/// While the page of `view` is in full screen, Esc makes its document leave full screen, as a
/// script would, instead of the engine's own Esc handling. The engine exits through its record of
/// the element that went full screen, and loses that record when a frame whose document asked for
/// full screen goes on to another document (a module paged away while presenting): Esc then did
/// nothing at all, and the show could not be ended with it. The page is told first, by a
/// cancelable event "lumifa-fullscreen-escape" on its window; when it cancels it, full screen stays.
void leave_fullscreen_on_escape(WebKitWebView* view);

}  // namespace lumifa::shell::gtk
