// Error codes of the Windows API as std::error_code, with texts in UTF-8.
#pragma once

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

}  // namespace lumifa::platform
