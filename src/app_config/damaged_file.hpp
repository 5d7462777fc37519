// The rule for any stored file of the user's (config.toml, the lessons file) that could not be
// loaded: before anything replaces it, it is moved aside under a dated name, so that one bad byte
// never costs the user what the file held. The caller logs where it went.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>

namespace lumifa::config {

/// Renames `file` to "<name>.damaged-<UTC date YYYY-MM-DD>" in its folder ("-2", "-3", … appended
/// when that name is taken; nothing is ever overwritten) and returns the new path; on failure
/// sets `error`, leaves the file where it was and returns an empty path.
std::filesystem::path keep_damaged_file(const std::filesystem::path& file, std::chrono::system_clock::time_point now,
                                        std::error_code& error);

}  // namespace lumifa::config
