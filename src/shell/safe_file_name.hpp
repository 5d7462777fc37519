// The one rule for a file name that a page suggests: a save dialog reads path syntax in a
// suggestion ("../x", "~/x", "/x" choose the folder), so only a plain base name may reach it.
#pragma once

#include <string>
#include <string_view>

namespace lumifa::shell {

/// The base name left of a page's suggestion: its last path component ("/" and "\" both
/// separate), without control, format or bidirectional characters or invalid UTF-8, without
/// leading spaces, dots and "~" or trailing spaces and dots, and cut at a character boundary to
/// 255 bytes (keeping a short extension). "" when nothing is left: the caller names the file.
std::string safe_file_name(std::string_view suggested);

}  // namespace lumifa::shell
