// Bounds on what a config.toml may hold before the TOML reader sees it. The reader builds one
// nested table per key part and per level of nesting, recursively, so a key of a few hundred
// thousand dotted parts overflows the stack; a real file is a few kilobytes, two levels deep.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumifa::config {

/// Largest file read; a real one holds at most 16 favourites and 10 recents (about 2 KB).
inline constexpr std::size_t kMaxConfigBytes = std::size_t{16} << 20;
/// Deepest nesting: table header parts, dotted key parts, arrays and inline tables together.
inline constexpr int kMaxConfigDepth = 100;

/// Tells whether `text` stays within both bounds. Scans it as the TOML reader would up to its
/// first syntax error (after which the reader stops), so a key part is never missed.
bool within_toml_bounds(std::string_view text);

}  // namespace lumifa::config
