/*
 * Finds and loads WebView2Loader.dll, checks that a runtime is installed and tells the user when
 * it is not. loader_path gives the path for Loader, whose constructor resolves both entry points,
 * so the other methods can call them without checking. A missing piece surfaces as RuntimeMissing,
 * with the reason in its text.
 */
#include "shell/win/win_runtime.hpp"

#include <vector>

#include "platform/win.hpp"
#include "shell/win/com.hpp"

namespace lumifa::shell::win {

std::wstring missing_runtime_text() {
  return L"需要 Microsoft Edge WebView2 运行时才能显示 Lumifa 的窗口，但这台电脑上没有找到它，或它无法启动。\n\n"
         L"请重新运行 Lumifa 安装程序，并选择安装 WebView2 运行时；没有网络的电脑可使用微软提供的离线安装包"
         L"（WebView2 运行时的“独立安装程序”）。安装完成后再启动 Lumifa。";
}

Loader::Loader(const std::filesystem::path& dll) {
  module_ = LoadLibraryExW(dll.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_)
    throw RuntimeMissing("cannot load " + dll.string() + ": " + platform::win32_error(GetLastError()).message());
  create_ = reinterpret_cast<decltype(create_)>(
      reinterpret_cast<void*>(GetProcAddress(module_, "CreateCoreWebView2EnvironmentWithOptions")));
  version_ = reinterpret_cast<decltype(version_)>(
      reinterpret_cast<void*>(GetProcAddress(module_, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!create_ || !version_) {
    // The destructor does not run for an object whose constructor throws, so the module has to be
    // released here.
    FreeLibrary(module_);
    throw RuntimeMissing(dll.string() + " is damaged: it lacks the loader's entry points");
  }
}

Loader::~Loader() { FreeLibrary(module_); }

std::string Loader::runtime_version() const {
  LPWSTR version = nullptr;
  const HRESULT result = version_(nullptr, &version);
  std::string text = take_co_string(version);
  // An empty version string counts as a missing runtime, just as a failed call does.
  if (FAILED(result) || text.empty())
    throw RuntimeMissing("no WebView2 runtime is installed (HRESULT " +
                         std::to_string(static_cast<unsigned long>(result)) + ")");
  return text;
}

HRESULT Loader::create_environment(const std::filesystem::path& user_data, ICoreWebView2EnvironmentOptions* options,
                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const {
  return create_(nullptr, user_data.wstring().c_str(), options, done);
}

std::filesystem::path loader_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return L"WebView2Loader.dll";
    // On truncation the call returns the full buffer size, so only a smaller length means a whole
    // path. Otherwise the buffer doubles and the call is repeated: 260, 520, 1040 characters.
    if (length < buffer.size())
      return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path() / L"WebView2Loader.dll";
    buffer.resize(buffer.size() * 2);
  }
}

void show_missing_runtime(HWND owner) {
  MessageBoxW(owner, missing_runtime_text().c_str(), L"Lumifa：缺少 WebView2 运行时",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace lumifa::shell::win
