// The navigation rule and the context-menu rule applied to WebView2's events.
#pragma once

#include <functional>
#include <string>

#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// Hands a URI to the system's default handler (the browser, the mail program).
using OpenOutside = std::function<void(const std::string& uri)>;

/// Saves data a page made itself (a blob: or data: URI it navigates to) through the save dialog.
/// WebView2 downloads such a URI only when the page marks it as a download, so the navigation's
/// URI is clicked again in the top document as a link with a download name; the engine's
/// DownloadStarting then takes it to the dialog. A URI that comes back as a navigation instead
/// (the engine would not download it from the top document) is dropped, so it cannot loop.
class PageDataDownloads {
 public:
  /// Runs a script in the top document, after the current event has returned.
  using RunScript = std::function<void(const std::wstring& script)>;

  explicit PageDataDownloads(RunScript run) : run_(std::move(run)) {}

  /// Asks the engine to download `uri`, unless that URI came back as a navigation.
  void save(const std::string& uri);
  /// The engine has started a download: the next navigation to the same URI is a new request.
  void download_started() { pending_.clear(); }

 private:
  RunScript run_;
  std::string pending_;  // the URI clicked as a download, until the engine starts it
};

/// A document or frame navigation: cancelled unless it stays inside the application; data a
/// page made itself is not shown as a page but goes to `downloads`; a user's click on a web,
/// mail or phone link is never followed here.
HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args, PageDataDownloads& downloads);

/// A request for a new window: never granted; a user-initiated web, mail or phone link goes to
/// `open_outside`.
HRESULT on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args, const OpenOutside& open_outside);

/// Keeps the context menu only on editable targets (copy and paste in text fields).
HRESULT on_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args);

}  // namespace lumifa::shell::win
