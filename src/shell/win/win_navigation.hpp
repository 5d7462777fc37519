// The navigation rule and the context-menu rule applied to WebView2's events.
#pragma once

#include <functional>
#include <string>

#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// Hands a URI to the system's default handler (the browser, the mail program).
using OpenOutside = std::function<void(const std::string& uri)>;

/// A document or frame navigation: cancelled unless it stays inside the application (data a page
/// made itself is not shown as a page either: the engine saves it when it is a download);
/// a user's click on a web, mail or phone link is never followed here.
HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args);

/// A request for a new window: never granted; a user-initiated web, mail or phone link goes to
/// `open_outside`.
HRESULT on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args, const OpenOutside& open_outside);

/// Keeps the context menu only on editable targets (copy and paste in text fields).
HRESULT on_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args);

}  // namespace lumifa::shell::win
