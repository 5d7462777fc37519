#include "app_config/app_config.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <system_error>

#include <fmt/format.h>

#include "app_config/damaged_file.hpp"
#include "app_config/toml.hpp"
#include "app_config/toml_bounds.hpp"
#include "app_config/utf8.hpp"
#include "logging/log.hpp"
#include "platform/files.hpp"

namespace lumifa::config {
namespace fs = std::filesystem;

namespace detail {
void stop_poisoned() {
  std::fputs("config lock poisoned\n", stderr);
  std::abort();
}
}  // namespace detail

namespace {

std::optional<AppConfig> read_config(const toml::table& root) {
  AppConfig config;
  if (const toml::node* node = root.get("favorites")) {
    const toml::array* favorites = node->as_array();
    if (!favorites) return std::nullopt;
    for (const toml::node& item : *favorites) {
      const auto* id = item.as_string();
      if (!id) return std::nullopt;
      config.favorites.push_back(id->get());
    }
  }
  if (const toml::node* node = root.get("recent")) {
    const toml::array* recent = node->as_array();
    if (!recent) return std::nullopt;
    for (const toml::node& item : *recent) {
      const toml::table* entry = item.as_table();
      if (!entry) return std::nullopt;
      const auto* id = entry->get_as<std::string>("id");
      const auto* opened_at = entry->get_as<std::string>("opened_at");
      if (!id || !opened_at) return std::nullopt;
      config.recent.push_back({id->get(), opened_at->get()});
    }
  }
  return config;
}

// Reads the file, at most `limit` bytes; none when it cannot be opened or read (a folder, for one).
std::optional<std::string> read_file(const fs::path& path, std::size_t limit) {
  std::FILE* file = platform::open_file(path, "rb");
  if (!file) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (std::size_t n; text.size() < limit && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) return std::nullopt;
  return text;
}

std::error_code last_os_error() { return {errno, std::generic_category()}; }

// What writing a file did: whether the file could be opened at all, and the error, if any.
struct Written {
  bool opened = false;
  std::error_code error;
};

// Writes the text to a file just opened (null: it could not be), forces it to the disk and
// closes it.
Written write_and_close(std::FILE* file, std::string_view text) {
  if (!file) return {false, last_os_error()};
  Written written{true, {}};
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0 || !platform::sync_file(file))
    written.error = last_os_error();
  if (std::fclose(file) != 0 && !written.error) written.error = last_os_error();
  return written;
}

std::string random_suffix() {
  std::random_device device;
  return fmt::format("{:08x}", device());
}

// Names of the temporary files of a save: the file's name, a dot, 8 hexadecimal digits, ".tmp".
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 8;

bool is_temp_name(std::string_view name, std::string_view file_name) {
  if (name.size() != file_name.size() + 1 + kTempDigits + kTempSuffix.size()) return false;
  if (!name.starts_with(file_name) || name[file_name.size()] != '.' || !name.ends_with(kTempSuffix)) return false;
  const auto digits = name.substr(file_name.size() + 1, kTempDigits);
  return digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What replacing the file did; `in_place` tells why it was written in place, when it was.
struct Replaced {
  std::error_code error;
  std::error_code in_place;
};

// Replaces the file's content without ever leaving it partly written: a save that stops
// part-way (disk full, the process killed) would otherwise truncate the old record away. The
// text goes to a temporary file beside it, which then takes the file's place in one rename.
// A folder that allows no new file but holds a writable config.toml (read-only, shared) gets
// the old in-place write instead: not crash-safe, but the preferences are still kept.
Replaced replace_file(const fs::path& path, std::string_view text) {
  std::error_code error, not_there;
  // Through a symbolic link, replace the file it points to, not the link.
  const fs::path target = fs::is_symlink(path, not_there) ? fs::canonical(path, error) : path;
  if (error) return {error, {}};
  // One look at the file, without exceptions: they would leave the store's lock poisoned.
  const fs::file_status status = fs::status(target, error);
  if (error && status.type() != fs::file_type::not_found) return {error, {}};
  const bool exists = fs::exists(status);
  // A file that cannot be written to (read-only, a folder) keeps its content.
  if (exists) {
    if (const auto refused = platform::check_replaceable(target)) return {refused, {}};
  }
  const fs::path temp = target.parent_path() / (target.filename().string() + "." + random_suffix() + std::string(kTempSuffix));
  const Written written = write_and_close(platform::create_new_file(temp), text);
  if (!written.opened) {
    if (!exists) return {written.error, {}};
    return {write_and_close(platform::open_file(target, "wb"), text).error, written.error};
  }
  error = written.error;
  if (!error && exists) fs::permissions(temp, status.permissions(), error);
  if (!error) error = platform::replace_file(temp, target);
  if (!error) platform::sync_folder(target.parent_path());  // the rename itself must survive a power cut
  if (error) {
    std::error_code ignored;
    fs::remove(temp, ignored);
  }
  return {error, {}};
}

}  // namespace

std::optional<AppConfig> try_parse_config(std::string_view text) {
  if (!valid_utf8(text) || !within_toml_bounds(text)) return std::nullopt;
  const toml::parse_result parsed = toml::parse(text);
  if (!parsed) return std::nullopt;
  return read_config(parsed.table());
}

AppConfig parse_config(std::string_view text) { return try_parse_config(text).value_or(AppConfig{}); }

LoadedConfig load_config() {
  const fs::path path = config_path();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return {};  // no file (or a folder, which no save replaces)
  // Read no more than the bound, so an oversized file costs no memory.
  const auto text = read_file(path, kMaxConfigBytes + 1);
  auto config = text ? try_parse_config(*text) : std::nullopt;
  return config ? LoadedConfig{std::move(*config), false} : LoadedConfig{{}, true};
}

Serialized serialize_config(const AppConfig& config) {
  Serialized out;
  std::string& text = out.text;
  const auto fail = [&out](std::string reason) {
    out.text.clear();
    out.error = std::move(reason);
    return out;
  };

  text += "favorites = [";
  for (std::size_t i = 0; i < config.favorites.size(); ++i) {
    const bool one_per_line = config.favorites.size() >= 2;
    if (one_per_line) text += "\n    ";
    if (!append_basic_string(text, config.favorites[i]))
      return fail("favorites[" + std::to_string(i) + "] is not valid UTF-8");
    if (one_per_line) text += ",";
  }
  text += config.favorites.size() >= 2 ? "\n]\n" : "]\n";

  if (config.recent.empty()) text += "recent = []\n";
  for (std::size_t i = 0; i < config.recent.size(); ++i) {
    text += "\n[[recent]]\nid = ";
    if (!append_basic_string(text, config.recent[i].id)) return fail("recent[" + std::to_string(i) + "].id is not valid UTF-8");
    text += "\nopened_at = ";
    if (!append_basic_string(text, config.recent[i].opened_at))
      return fail("recent[" + std::to_string(i) + "].opened_at is not valid UTF-8");
    text += "\n";
  }
  return out;
}

void save_config(ConfigStore& store) {
  store.with([&store](const AppConfig& config) {
    const fs::path path = config_path();
    std::error_code error;
    if (store.damaged_file_) {
      const fs::path aside = keep_damaged_file(path, std::chrono::system_clock::now(), error);
      std::error_code not_there;
      if (error && fs::exists(path, not_there)) {
        log::warn(log::kConfigTarget, "cannot keep damaged config {} aside: {}", path.string(), error.message());
        return;
      }
      if (!error) log::warn(log::kConfigTarget, "config {} could not be loaded; kept it as {}", path.string(), aside.string());
      store.damaged_file_ = false;
      error.clear();
    }
    fs::create_directories(path.parent_path(), error);
    if (error) {
      log::warn(log::kConfigTarget, "cannot create config dir {}: {}", path.parent_path().string(), error.message());
      return;
    }
    const Serialized serialized = serialize_config(config);
    if (!serialized.error.empty()) {
      log::warn(log::kConfigTarget, "cannot serialize config: {}", serialized.error);
      return;
    }
    const Replaced replaced = replace_file(path, serialized.text);
    if (replaced.in_place)
      log::warn(log::kConfigTarget, "cannot create a temporary file beside {}: {}; wrote the file in place, which is not crash-safe",
                path.string(), replaced.in_place.message());
    if (replaced.error) log::warn(log::kConfigTarget, "cannot write config {}: {}", path.string(), replaced.error.message());
  });
}

std::size_t remove_stale_temp_files(fs::file_time_type started) {
  const fs::path path = config_path();
  const std::string file_name = path.filename().string();
  std::error_code error;
  std::size_t removed = 0;
  for (fs::directory_iterator it(path.parent_path(), error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    // Only our own leftovers: regular files of the temporary name, written before this process began.
    if (!is_temp_name(it->path().filename().string(), file_name) || !it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
    const auto written = fs::last_write_time(it->path(), ignored);
    if (ignored || written >= started) continue;
    if (fs::remove(it->path(), ignored)) ++removed;
    else if (ignored) log::warn(log::kConfigTarget, "cannot remove stale temporary file {}: {}", it->path().string(), ignored.message());
  }
  if (removed > 0) log::info(log::kConfigTarget, "removed {} stale temporary config file(s) from {}", removed, path.parent_path().string());
  return removed;
}

}  // namespace lumifa::config
