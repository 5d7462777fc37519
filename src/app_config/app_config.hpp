// The user's favourite and recently opened modules, kept in memory behind one lock and in
// config.toml under the home folder.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumifa::config {

/// One recently opened module.
struct RecentAnim {
  std::string id;
  std::string opened_at;  // UTC date "YYYY-MM-DD"; loaded unchecked
  bool operator==(const RecentAnim&) const = default;
};

/// The stored preferences.
struct AppConfig {
  std::vector<std::string> favorites;  // in the order they were added
  std::vector<RecentAnim> recent;      // newest first
  bool operator==(const AppConfig&) const = default;
};

namespace detail {
/// Stops the process with "config lock poisoned".
[[noreturn]] void stop_poisoned();
}  // namespace detail

/// The process-wide record and its one lock.
class ConfigStore {
 public:
  explicit ConfigStore(AppConfig config = {}) : config_(std::move(config)) {}

  /// Runs `action` on the record with the lock held and returns its result. If `action` throws,
  /// the lock is poisoned: every later access stops the process with "config lock poisoned".
  template <class F>
  std::invoke_result_t<F, AppConfig&> with(F&& action) {
    std::lock_guard lock(mutex_);
    if (poisoned_) detail::stop_poisoned();
    try {
      return std::forward<F>(action)(config_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  AppConfig config_;
};

/// Returns where config.toml lives: $USERPROFILE, else $HOME (each only when set, valid UTF-8
/// and not empty), else the working folder; then .lumifa_app/config.toml. Read anew at each call.
std::filesystem::path config_path();

/// Reads config.toml; a missing, unreadable, non-UTF-8 or malformed file gives the empty record.
/// Never logs and never writes.
AppConfig load_config();

/// Writes the store's record to config.toml, holding the lock for the whole save. The file is
/// replaced whole (a temporary file renamed over it), so it never holds a partial record; where
/// the folder allows no new file but config.toml is writable, it is written in place (with a
/// warning). Failures are logged as warnings and never reach the caller.
void save_config(ConfigStore& store);

/// Removes the temporary files that saves killed part-way left beside config.toml: only files
/// of the save's own naming pattern last written before `started` (when this process began),
/// so a save running in another copy of the app keeps its file. Logs how many it removed and
/// returns that number.
std::size_t remove_stale_temp_files(std::filesystem::file_time_type started);

/// Parses the text of a config.toml; the empty record for anything that is not a valid one.
AppConfig parse_config(std::string_view text);

/// The text of a config.toml, or the reason it cannot be written.
struct Serialized {
  std::string text;
  std::string error;  // empty on success
};

/// Writes the record in the file's exact layout.
Serialized serialize_config(const AppConfig& config);

}  // namespace lumifa::config
