// Small helpers for the shell's wiring tests: strings the way WebView2 hands them over.
#pragma once

#include <string>

#include "shell/win/com.hpp"
#include "webview2_fakes.hpp"

namespace lumifa::fakes {

/// Gives `text` as a COM out-string (the caller frees it), as the engine does.
inline HRESULT give(const std::string& text, LPWSTR* out) {
  *out = shell::win::co_string(shell::win::to_wide(text));
  return S_OK;
}

inline std::string utf8(LPCWSTR text) {
  return text ? shell::win::take_co_string(shell::win::co_string(text)) : std::string();
}

}  // namespace lumifa::fakes
