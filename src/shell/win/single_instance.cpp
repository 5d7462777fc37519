// One running instance per user's files: a named pipe whose name carries a hash of the scope
// folders, created with FILE_FLAG_FIRST_PIPE_INSTANCE so that only one process holds it; it
// vanishes with that process. A later start connects, lets the holder take the foreground,
// asks it to come forward and ends.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cwctype>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/win.hpp"
#include "shell/shell.hpp"
#include "shell/win/com.hpp"

namespace lumifa::shell {
namespace {

constexpr UINT kActivate = WM_APP + 1;

std::wstring pipe_name(std::string_view identifier, const std::vector<std::filesystem::path>& scope) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a over the folders' UTF-16 text
  for (const auto& folder : scope) {
    for (wchar_t c : folder.lexically_normal().wstring() + L'\n') {
      hash ^= static_cast<std::uint16_t>(std::towlower(c));  // folder names ignore case
      hash *= 1099511628211ull;
    }
  }
  wchar_t hex[17];
  swprintf(hex, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return L"\\\\.\\pipe\\" + win::to_wide(identifier) + L"-" + hex;
}

HANDLE create_pipe(const std::wstring& name) {
  return CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                          PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 16, 0, nullptr);
}

class PipeInstance final : public SingleInstance {
 public:
  PipeInstance(std::wstring name, HANDLE pipe) : name_(std::move(name)), pipe_(pipe) {
    window_ =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PipeInstance::procedure));
    listener_ = std::thread([this] { listen(); });
  }

  ~PipeInstance() override {
    stopping_ = true;
    // Wake the listener with a connection of our own.
    HANDLE wake = CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (wake != INVALID_HANDLE_VALUE) CloseHandle(wake);
    listener_.join();
    CloseHandle(pipe_);
    DestroyWindow(window_);
  }

  void on_activate(std::function<void()> activate) override {
    std::lock_guard lock(mutex_);
    activate_ = std::move(activate);
  }

 private:
  void listen() {
    while (!stopping_) {
      const bool connected = ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
      if (stopping_) break;
      char byte = 0;
      DWORD read = 0;
      if (connected && ReadFile(pipe_, &byte, 1, &read, nullptr) && read == 1) PostMessageW(window_, kActivate, 0, 0);
      DisconnectNamedPipe(pipe_);
    }
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kActivate) {
      auto* self = reinterpret_cast<PipeInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      std::function<void()> activate;
      {
        std::lock_guard lock(self->mutex_);
        activate = self->activate_;
      }
      if (activate) activate();
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  std::wstring name_;
  HANDLE pipe_;
  HWND window_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::function<void()> activate_;
  std::thread listener_;
};

// Asks the holder to come forward; it may take the foreground, which this start has.
void call_holder(const std::wstring& name) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    HANDLE pipe = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      ULONG holder = 0;
      if (GetNamedPipeServerProcessId(pipe, &holder)) AllowSetForegroundWindow(holder);
      const char byte = 1;
      DWORD written = 0;
      WriteFile(pipe, &byte, 1, &written, nullptr);
      CloseHandle(pipe);
      return;
    }
    if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(name.c_str(), 100)) Sleep(50);
  }
}

}  // namespace

std::unique_ptr<SingleInstance> claim_single_instance(std::string_view identifier,
                                                      const std::vector<std::filesystem::path>& scope) {
  const std::wstring name = pipe_name(identifier, scope);
  HANDLE pipe = create_pipe(name);
  if (pipe != INVALID_HANDLE_VALUE) return std::make_unique<PipeInstance>(name, pipe);
  const DWORD error = GetLastError();
  if (error != ERROR_ACCESS_DENIED && error != ERROR_PIPE_BUSY)
    throw std::runtime_error("cannot claim the single instance: " + platform::win32_error(error).message());
  call_holder(name);
  return nullptr;
}

}  // namespace lumifa::shell
