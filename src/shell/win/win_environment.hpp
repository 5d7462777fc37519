// The options the WebView2 environment is created with: the runtime version the SDK targets,
// Chinese as the engine's language (its own texts: dialogs, form controls), and the
// application's custom scheme.
#pragma once

#include <string>

#include "shell/win/com.hpp"
#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// A new options object; `target_version` is the runtime version the SDK was made for.
ComPtr<ICoreWebView2EnvironmentOptions> environment_options(std::wstring target_version);

}  // namespace lumifa::shell::win
