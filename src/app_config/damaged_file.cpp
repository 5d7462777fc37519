#include "app_config/damaged_file.hpp"

#include <string>

#include "commands/utc_date.hpp"

namespace lumifa::config {
namespace fs = std::filesystem;

KeptAside keep_damaged_file(const fs::path& path, std::chrono::system_clock::time_point now) {
  const std::string base = path.filename().string() + ".damaged-" + commands::utc_date(now);
  KeptAside kept;
  for (int n = 1;; ++n) {
    kept.path = path.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    kept.error.clear();
    // Fails with file_exists instead of replacing an older copy.
    fs::copy_file(path, kept.path, fs::copy_options::none, kept.error);
    if (kept.error != std::errc::file_exists) return kept;
  }
}

}  // namespace lumifa::config
