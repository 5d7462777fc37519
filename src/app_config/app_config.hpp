// The user's favourite and recently opened modules, kept in memory behind one lock and in
// config.toml under the home folder.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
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
  /// Shows a lesson on the main window's screen and the presenter view on the other.
  bool presenter_screens_swapped = false;
  bool operator==(const AppConfig&) const = default;
};

namespace detail {
/// Stops the process with "config lock poisoned".
[[noreturn]] void stop_poisoned();
}  // namespace detail

/// What loading found: the record, and whether a file was there that could not be read as one.
struct LoadedConfig {
  AppConfig config;
  bool damaged = false;
};

/// The process-wide record and its one lock.
class ConfigStore {
 public:
  explicit ConfigStore(AppConfig config = {}) : config_(std::move(config)) {}
  /// A store that, when the file was damaged, keeps that file aside before its first save.
  explicit ConfigStore(LoadedConfig loaded) : config_(std::move(loaded.config)), damaged_file_(loaded.damaged) {}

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
  friend std::string save_config(ConfigStore& store, const std::function<void(AppConfig&)>& change);

  std::mutex mutex_;
  bool poisoned_ = false;
  AppConfig config_;
  bool damaged_file_ = false;  // the file on disk failed to load and is not yet kept aside
};

/// Returns where config.toml lives: $USERPROFILE, else $HOME (each only when set, valid UTF-8
/// and not empty), else the working folder; then .lumifa_app/config.toml. Read anew at each call.
std::filesystem::path config_path();

/// Reads config.toml; a missing file (or a folder in its place) gives the empty record. An
/// unreadable, non-UTF-8, malformed or oversized file, or a FIFO or device at its name (read
/// without waiting on it), gives the empty record too and counts as damaged. Never logs and
/// never writes.
LoadedConfig load_config();

/// Applies `change` to a copy of the store's record and writes that copy to config.toml, holding
/// the lock for the whole save; once it is written, the copy becomes the record. The file is
/// replaced whole (files::write_file for the app's own file), so it never holds a partial
/// record; where the folder allows no new file but config.toml may be written, it is written in
/// place (with a warning), never ending up with less than it held. A file that failed to load is
/// first kept aside (keep_damaged_file) and where it went is logged; while that fails, nothing
/// is written. Returns "" on success, else the error text, which is also logged as a warning;
/// the record and the file then stay as they were.
std::string save_config(
    ConfigStore& store, const std::function<void(AppConfig&)>& change = [](AppConfig&) {});

/// The journal of the temporary files of writes outside the app's folder (files/temporaries.hpp):
/// "unfinished-writes" beside config.toml.
std::filesystem::path temporaries_journal();

/// Removes the temporary files that writes killed part-way left (files::remove_stale_temporaries):
/// in the folder of config.toml, and wherever the journal says. Only files written before
/// `started` (when this process began), so a save running in another copy of the app keeps its
/// file. Logs how many it removed, and each it could not, and returns that number.
std::size_t remove_stale_temp_files(std::filesystem::file_time_type started);

/// Parses the text of a config.toml; none for anything that is not a valid one, or that goes
/// past the bounds of toml_bounds.hpp.
std::optional<AppConfig> try_parse_config(std::string_view text);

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
