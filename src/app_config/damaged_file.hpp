// Keeping a damaged file aside before a save replaces it, so nothing the user made is lost.
#pragma once

#include <chrono>
#include <filesystem>
#include <system_error>

namespace lumifa::config {

/// Where a damaged file was kept, or why it could not be.
struct KeptAside {
  std::filesystem::path path;
  std::error_code error;
};

/// Copies the file to "<name>.damaged-<UTC date of now>" beside it; when that name is taken (a
/// second damaged file on one day), to "<name>.damaged-<date>-2", "-3" and so on.
KeptAside keep_damaged_file(const std::filesystem::path& path, std::chrono::system_clock::time_point now);

}  // namespace lumifa::config
