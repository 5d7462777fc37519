// The web view's settings, locked down for a classroom app that shows only its own pages.
#pragma once

#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// No developer tools, zoom, status bar, browser accelerator keys (reload, find, print, …),
/// autofill, password saving, pinch zoom or swipe navigation; no host objects; scripts, web
/// messages and the default context menu (which the menu rule narrows to text fields) stay on;
/// the page's drag region is honoured where the runtime supports it. Settings that an older
/// runtime does not know are left as they are. Returns the first failure of a known setting.
HRESULT lock_settings(ICoreWebView2Settings* settings);

}  // namespace lumifa::shell::win
