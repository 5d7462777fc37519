// Helpers of the Windows file code: error codes as std::error_code with UTF-8 texts, UTF-16 to
// UTF-8, long paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace lumifa::platform {

/// Returns the error for a Windows error code (GetLastError). Codes with a standard meaning
/// (access denied, not found, …) become the portable errors, so their texts read as on Linux;
/// the others carry the system's own text, taken through the wide API and given in UTF-8.
std::error_code win32_error(unsigned long code);

/// Converts UTF-16 text to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::string to_utf8(std::wstring_view text);

/// Returns the path in a form the Windows file functions accept at any length: an absolute path
/// of 260 characters or more gets the extended-length prefix \\?\ (without it such paths fail
/// unless the executable declares itself long-path aware); other paths unchanged.
/// std::filesystem does not understand the prefix: use it with the Windows API only.
std::filesystem::path long_path(const std::filesystem::path& path);

}  // namespace lumifa::platform
