#include <windows.h>

#include <optional>
#include <string>

#include "app_config/app_config.hpp"

namespace lumifa::config {
namespace {

// Returns whether UTF-16 text is valid Unicode: every surrogate in a high-low pair.
bool valid_utf16(std::wstring_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

// A home-folder variable counts only when it is set, valid Unicode and not empty. Read from the
// process environment in UTF-16, so no code page can change a user folder's name.
std::optional<std::wstring> home_variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size <= 1) return std::nullopt;  // unset (0) or empty (1, the terminator)
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  if (value.empty() || !valid_utf16(value)) return std::nullopt;
  return value;
}

}  // namespace

std::filesystem::path config_path() {
  auto base = home_variable(L"USERPROFILE");
  if (!base) base = home_variable(L"HOME");
  return std::filesystem::path(base.value_or(L".")) / ".lumifa_app" / "config.toml";
}

}  // namespace lumifa::config
