/*
 * Applies a fixed set of switches to a view's settings and reports how that went. The base
 * switches go to the interface passed in; the later ones need newer versions of it, each queried
 * separately. A failure does not stop the rest from being applied, and the caller gets the first
 * one.
 */
#include "shell/win/win_settings.hpp"

#include "shell/win/com.hpp"

namespace lumifa::shell::win {

HRESULT lock_settings(ICoreWebView2Settings* settings) {
  HRESULT first_failure = S_OK;
  auto apply = [&first_failure](HRESULT result) {
    if (FAILED(result) && SUCCEEDED(first_failure)) first_failure = result;
  };
  apply(settings->put_IsScriptEnabled(TRUE));
  apply(settings->put_IsWebMessageEnabled(TRUE));
  apply(settings->put_AreDevToolsEnabled(FALSE));
  apply(settings->put_IsZoomControlEnabled(FALSE));
  apply(settings->put_IsStatusBarEnabled(FALSE));
  apply(settings->put_AreHostObjectsAllowed(FALSE));
  apply(settings->put_AreDefaultContextMenusEnabled(TRUE));
  apply(settings->put_IsBuiltInErrorPageEnabled(FALSE));
  const ComPtr<ICoreWebView2Settings> base(settings);
  // An interface the runtime does not offer is skipped and not counted as a failure, so an older
  // runtime can still return S_OK.
  if (auto s3 = base.query<ICoreWebView2Settings3>(IID_ICoreWebView2Settings3))
    apply(s3->put_AreBrowserAcceleratorKeysEnabled(FALSE));
  if (auto s4 = base.query<ICoreWebView2Settings4>(IID_ICoreWebView2Settings4)) {
    apply(s4->put_IsGeneralAutofillEnabled(FALSE));
    apply(s4->put_IsPasswordAutosaveEnabled(FALSE));
  }
  if (auto s5 = base.query<ICoreWebView2Settings5>(IID_ICoreWebView2Settings5))
    apply(s5->put_IsPinchZoomEnabled(FALSE));
  if (auto s6 = base.query<ICoreWebView2Settings6>(IID_ICoreWebView2Settings6))
    apply(s6->put_IsSwipeNavigationEnabled(FALSE));
  if (auto s9 = base.query<ICoreWebView2Settings9>(IID_ICoreWebView2Settings9))
    apply(s9->put_IsNonClientRegionSupportEnabled(TRUE));
  return first_failure;
}

}  // namespace lumifa::shell::win
