// The Windows side of the unit tests' helpers (support.hpp).
#pragma once

#include <windows.h>

#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/files.hpp"
#include "platform/win.hpp"

namespace lumifa::testing {

inline std::wstring wide(const std::string& utf8) { return platform::utf8_path(utf8).native(); }

/// Creates a fresh folder under the system's temp folder.
inline std::filesystem::path make_temp_dir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto path = std::filesystem::temp_directory_path() / ("lumifa-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path)) return path;
  }
  throw std::runtime_error("cannot create a temporary folder");
}

/// Reads the process environment in UTF-16 (what the app reads), as UTF-8.
inline std::optional<std::string> get_env(const char* name) {
  const std::wstring key = wide(name);
  const DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(key.c_str(), value.data(), size));
  return platform::to_utf8(value);
}

/// Sets the variable to UTF-16 `value` (any 16-bit units, unpaired surrogates too), or unsets it.
inline void set_env_wide(const char* name, const std::optional<std::wstring>& value) {
  SetEnvironmentVariableW(wide(name).c_str(), value ? value->c_str() : nullptr);
}

/// Sets the variable to UTF-8 `value`, or unsets it with none.
inline void set_env(const char* name, const std::optional<std::string>& value) {
  set_env_wide(name, value ? std::optional<std::wstring>(wide(*value)) : std::nullopt);
}

}  // namespace lumifa::testing
