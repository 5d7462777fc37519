/*
 * Converts text between UTF-8 and UTF-16 and moves strings through the COM task allocator.
 */
#include "shell/win/com.hpp"

#include <cstring>

#include "platform/win.hpp"

namespace lumifa::shell::win {

std::wstring to_wide(std::string_view utf8) {
  // MultiByteToWideChar fails on a length of 0.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // This first call only measures; the second fills the buffer.
  std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string take_co_string(LPWSTR text) {
  std::string utf8 = text ? platform::to_utf8(text) : std::string();
  CoTaskMemFree(text);
  return utf8;
}

LPWSTR co_string(std::wstring_view text) {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!copy) return nullptr;
  std::memcpy(copy, text.data(), text.size() * sizeof(wchar_t));
  // The view need not end in a null, so one is added.
  copy[text.size()] = L'\0';
  return copy;
}

}  // namespace lumifa::shell::win
