/*
 * Turns WebView2's navigation, new-window and context-menu events into answers for the engine. The
 * two link events build a NavigationRequest, ask decide_navigation for a verdict and carry it out
 * by cancelling, saving or passing the URI on. Saving goes through PageDataDownloads, whose
 * pending URI ties one navigation event to the next, so the same object has to see all navigations
 * of a view.
 */
#include "shell/win/win_navigation.hpp"

#include "ipc/dispatch.hpp"
#include "shell/navigation.hpp"
#include "shell/win/com.hpp"

namespace lumifa::shell::win {
namespace {

template <class Args>
std::string uri_of(Args* args) {
  LPWSTR uri = nullptr;
  return SUCCEEDED(args->get_Uri(&uri)) ? take_co_string(uri) : std::string();
}

}  // namespace

void PageDataDownloads::save(const std::string& uri) {
  // A repeat of the pending URI is the clicked link coming back as a navigation. Clearing the mark
  // without running the script ends the cycle after one attempt, and a later request for the same
  // URI starts afresh.
  if (uri == pending_) {
    pending_.clear();
    return;
  }
  pending_ = uri;
  // The URI goes in as an ASCII JSON string, a JavaScript string literal whatever the URI holds.
  const std::string literal = ipc::Json(uri).dump(-1, ' ', true, ipc::Json::error_handler_t::replace);
  run_(to_wide("(() => { const link = document.createElement('a'); link.href = " + literal +
               "; link.download = ''; link.click(); })();"));
}

HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args, PageDataDownloads& downloads) {
  BOOL user = FALSE;
  args->get_IsUserInitiated(&user);
  const std::string uri = uri_of(args);
  // WebView2 turns Ctrl- and Shift-clicks into new-window requests, so what arrives here is a
  // plain navigation.
  const NavigationRequest request{.uri = uri, .link_click = user == TRUE, .primary_button = true};
  const NavigationVerdict verdict = decide_navigation(request);
  if (verdict == NavigationVerdict::allow) return S_OK;
  const HRESULT cancelled = args->put_Cancel(TRUE);
  if (verdict == NavigationVerdict::download) downloads.save(uri);
  return cancelled;
}

HRESULT on_new_window(ICoreWebView2NewWindowRequestedEventArgs* args, const OpenOutside& open_outside) {
  BOOL user = FALSE;
  args->get_IsUserInitiated(&user);
  const std::string uri = uri_of(args);
  const NavigationRequest request{.uri = uri, .new_window = true, .link_click = user == TRUE, .primary_button = true};
  const HRESULT handled = args->put_Handled(TRUE);
  if (decide_navigation(request) == NavigationVerdict::open_outside) open_outside(uri);
  return handled;
}

HRESULT on_context_menu(ICoreWebView2ContextMenuRequestedEventArgs* args) {
  ComPtr<ICoreWebView2ContextMenuTarget> target;
  // Stays FALSE when the target cannot be had, so the menu is then suppressed as on any
  // non-editable target.
  BOOL editable = FALSE;
  if (SUCCEEDED(args->get_ContextMenuTarget(target.put())) && target) target->get_IsEditable(&editable);
  return editable ? S_OK : args->put_Handled(TRUE);
}

}  // namespace lumifa::shell::win
