// The application's origins on WebView2: the custom scheme lumifa:// (secure, with an authority,
// only lumifa://localhost for the catalogue and lumifa://modules for the module documents),
// answered from the embedded content table.
#pragma once

#include "content/content.hpp"
#include "shell/win/com.hpp"
#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// The scheme's registration, for the environment's options.
ComPtr<ICoreWebView2CustomSchemeRegistration> content_scheme_registration();

/// Sends every request for the two origins, the top document's, frames' and workers' alike, to the
/// view's WebResourceRequested event. Falls back to the filter that covers documents only on a
/// runtime without source kinds.
HRESULT filter_content_requests(ICoreWebView2* view);

/// Answers a request for either origin with the table's response: its status, every header and the
/// body. A request for anything else is left alone.
HRESULT answer_content_request(ICoreWebView2Environment* environment, ICoreWebView2WebResourceRequestedEventArgs* args,
                               const content::Table& table);

}  // namespace lumifa::shell::win
