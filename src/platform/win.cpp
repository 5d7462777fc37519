/*
 * Turns Windows error numbers into std::error_code values and UTF-16 text into UTF-8. win32_error
 * maps familiar codes to portable errors and gives the rest a category that looks up the system's
 * text only when message is called.
 */
#include <windows.h>

#include "platform/win.hpp"

namespace lumifa::platform {
namespace {

class Win32Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "win32"; }
  std::string message(int code) const override {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
    // through this argument, hence the cast of &buffer. Ignoring inserts leaves placeholders such
    // as %1 in place, as no arguments are supplied.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : L"Windows error " + std::to_wstring(code);
    LocalFree(buffer);
    // The system's texts end with a full stop and a line break; the portable ones do not.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
      text.pop_back();
    return to_utf8(text);
  }
};

}  // namespace

std::error_code win32_error(unsigned long code) {
  switch (code) {
    case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return std::make_error_code(std::errc::file_exists);
    case ERROR_FILENAME_EXCED_RANGE: return std::make_error_code(std::errc::filename_too_long);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
    default: {
      // Categories compare by address and an error_code keeps only a pointer to its own, so one
      // static instance serves every call.
      static const Win32Category category;
      return {static_cast<int>(code), category};
    }
  }
}

std::string to_utf8(std::wstring_view text) {
  // WideCharToMultiByte treats a length of zero as an error, so empty text returns early.
  if (text.empty()) return {};
  // The first call only measures and the second fills the string: "é" is one UTF-16 unit but gives
  // size 2. With an explicit length, no terminator is counted.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace lumifa::platform
