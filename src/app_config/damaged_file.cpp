/*
 * Moves a file aside by probing dated names in turn and renaming it to the first free one.
 */
#include "app_config/damaged_file.hpp"

#include "calendar/utc_date.hpp"

namespace lumifa::config {
namespace fs = std::filesystem;

fs::path keep_damaged_file(const fs::path& file, std::chrono::system_clock::time_point now, std::error_code& error) {
  const std::string base = file.filename().string() + ".damaged-" + calendar::utc_date(now);
  for (int n = 1; n < 1000; ++n) {
    const fs::path aside = file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
    std::error_code probe;
    // Looks at the link itself: a dangling link counts as taken, where following it would make the
    // name look free and the rename would replace the link.
    const fs::file_status status = fs::symlink_status(aside, probe);
    if (status.type() != fs::file_type::not_found) {
      if (fs::exists(status)) continue;  // taken
      error = probe;
      return {};
    }
    fs::rename(file, aside, error);
    return error ? fs::path() : aside;
  }
  // Reached when the plain name and the suffixes -2 to -999 are all taken.
  error = std::make_error_code(std::errc::file_exists);
  return {};
}

}  // namespace lumifa::config
