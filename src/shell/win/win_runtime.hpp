// The WebView2 runtime, reached through the SDK's WebView2Loader.dll beside the executable
// (loaded by its full path, never searched for), and the dialog that says what to install when
// the runtime is missing or cannot start.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// The text the user is shown when the runtime is missing or does not start.
std::wstring missing_runtime_text();

/// Thrown when the view cannot be had; what() is the log line, in English.
struct RuntimeMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The loader's two entry points.
class Loader {
 public:
  /// Loads `dll`. Throws RuntimeMissing when it is missing or damaged.
  explicit Loader(const std::filesystem::path& dll);
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  /// The installed runtime's version. Throws RuntimeMissing when there is none.
  std::string runtime_version() const;
  HRESULT create_environment(const std::filesystem::path& user_data, ICoreWebView2EnvironmentOptions* options,
                             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const;

 private:
  HMODULE module_ = nullptr;
  decltype(&CreateCoreWebView2EnvironmentWithOptions) create_ = nullptr;
  decltype(&GetAvailableCoreWebView2BrowserVersionString) version_ = nullptr;
};

/// The loader's path: WebView2Loader.dll in the executable's folder.
std::filesystem::path loader_path();

/// Shows the missing-runtime dialog (modal to `owner`, which may be null).
void show_missing_runtime(HWND owner);

}  // namespace lumifa::shell::win
