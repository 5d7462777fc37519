/*
 * Turns the preferences record into TOML text and back, and carries it between memory and
 * config.toml. Loading accepts a file whole or reports it as damaged; saving edits a copy under
 * the store's lock, moves a damaged file aside, writes, and only then makes the copy the record.
 * The damaged flag links the two: load_config returns it, ConfigStore keeps it and save_config
 * clears it before writing.
 */
#include "app_config/app_config.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "app_config/damaged_file.hpp"
#include "app_config/toml.hpp"
#include "app_config/toml_bounds.hpp"
#include "files/read_file.hpp"
#include "files/temporaries.hpp"
#include "files/write_file.hpp"
#include "logging/log.hpp"
#include "text/utf8.hpp"

namespace lumifa::config {
namespace fs = std::filesystem;

namespace detail {
// Called by ConfigStore::with while it holds the mutex. The abort runs no destructors, so nothing
// more is done with a record that a thrown action may have left half changed.
void stop_poisoned() {
  std::fputs("config lock poisoned\n", stderr);
  std::abort();
}
}  // namespace detail

namespace {

// A missing key keeps its default, but a value of the wrong type rejects the whole record:
// favorites = ["a", 3] gives none, not ["a"]. A partial record would pass as a good load, and the
// next save would then overwrite the rest. Unknown keys are ignored, so the next save drops them.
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
  if (const toml::node* node = root.get("presenter_screens_swapped")) {
    const auto* swapped = node->as_boolean();
    if (!swapped) return std::nullopt;
    config.presenter_screens_swapped = swapped->get();
  }
  if (const toml::node* node = root.get("recent")) {
    const toml::array* recent = node->as_array();
    if (!recent) return std::nullopt;
    for (const toml::node& item : *recent) {
      const toml::table* entry = item.as_table();
      if (!entry) return std::nullopt;
      // get_as gives null both for a missing key and for a value of another type, so one test
      // covers both.
      const auto* id = entry->get_as<std::string>("id");
      const auto* opened_at = entry->get_as<std::string>("opened_at");
      if (!id || !opened_at) return std::nullopt;
      config.recent.push_back({id->get(), opened_at->get()});
    }
  }
  return config;
}

}  // namespace

std::optional<AppConfig> try_parse_config(std::string_view text) {
  if (!text::valid_utf8(text) || !within_toml_bounds(text)) return std::nullopt;
  // Relies on toml++ built without exceptions, where a syntax error comes back as a false
  // parse_result instead of being thrown.
  const toml::parse_result parsed = toml::parse(text);
  if (!parsed) return std::nullopt;
  return read_config(parsed.table());
}

// Loses the difference between a bad text and an empty record; a caller that may later overwrite
// the file needs try_parse_config.
AppConfig parse_config(std::string_view text) { return try_parse_config(text).value_or(AppConfig{}); }

LoadedConfig load_config() {
  const fs::path path = config_path();
  std::error_code error;
  // The error is not tested: if the status fails for a reason other than absence, the type is not
  // not_found and the read below decides. A link whose target is missing counts as no file.
  const fs::file_status status = fs::status(path, error);
  // No file yet, or a folder (which no save replaces, so there is nothing to keep aside).
  if (status.type() == fs::file_type::not_found || fs::is_directory(status)) return {};
  // A FIFO or device (also through a link) is refused without waiting on it and counts as
  // damaged, so the first save moves it aside instead of writing into it. Read no more than the
  // bound, so an oversized file costs no memory.
  const files::FileText file = files::read_file(path, kMaxConfigBytes);
  auto config = file.error ? std::nullopt : try_parse_config(file.text);
  return config ? LoadedConfig{std::move(*config), false} : LoadedConfig{{}, true};
}

Serialized serialize_config(const AppConfig& config) {
  Serialized out;
  std::string& text = out.text;
  // Clears the text already built, so a failed result never carries half a file.
  const auto fail = [&out](std::string reason) {
    out.text.clear();
    out.error = std::move(reason);
    return out;
  };

  text += "favorites = [";
  for (std::size_t i = 0; i < config.favorites.size(); ++i) {
    // One favourite stays on the line, as in favorites = ["a"]; from two on, each gets its own
    // indented line with a trailing comma, which TOML allows in arrays. An empty list gives
    // favorites = [].
    const bool one_per_line = config.favorites.size() >= 2;
    if (one_per_line) text += "\n    ";
    if (!append_basic_string(text, config.favorites[i]))
      return fail("favorites[" + std::to_string(i) + "] is not valid UTF-8");
    if (one_per_line) text += ",";
  }
  text += config.favorites.size() >= 2 ? "\n]\n" : "]\n";
  // Written only when set, so a file without it reads as it always did.
  if (config.presenter_screens_swapped) text += "presenter_screens_swapped = true\n";

  // An empty list needs the plain key, while entries use [[recent]] tables; TOML forbids both
  // forms for one name. The tables come last because a key written after a table header would
  // belong to that table.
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

std::string save_config(ConfigStore& store, const std::function<void(AppConfig&)>& change) {
  const auto failed = [](std::string text) {
    log::warn(log::kConfigTarget, "{}", text);
    return text;
  };
  // Anything thrown in here, also by `change`, poisons the store and stops the process at the next
  // access, so expected failures are returned as text.
  return store.with([&](AppConfig& config) -> std::string {
    AppConfig next = config;
    change(next);
    const fs::path path = config_path();
    std::error_code error;
    if (store.damaged_file_) {
      const fs::path aside = keep_damaged_file(path, std::chrono::system_clock::now(), error);
      // A failed move blocks the save only while something is still at the path; if the file has
      // vanished, there is nothing left to keep. Asking for the link's own status makes a dangling
      // link count as present.
      std::error_code not_there;
      if (error && fs::exists(fs::symlink_status(path, not_there)))
        return failed(fmt::format("cannot keep damaged config {} aside: {}", path.string(), error.message()));
      if (!error)
        log::warn(log::kConfigTarget, "config {} could not be loaded; kept it as {}", path.string(), aside.string());
      // Cleared before the write, because the damaged file is no longer at the path. Left set, it
      // would make the next save move a good file aside.
      store.damaged_file_ = false;
      error.clear();
    }
    fs::create_directories(path.parent_path(), error);
    if (error)
      return failed(fmt::format("cannot create config dir {}: {}", path.parent_path().string(), error.message()));
    const Serialized serialized = serialize_config(next);
    if (!serialized.error.empty()) return failed("cannot serialize config: " + serialized.error);
    // Two errors come back: in_place tells why no temporary file could be made, error whether the
    // write itself failed. With both set, only the failure is reported.
    const files::Written written =
        files::write_file(path, serialized.text, files::Owner::app, files::InPlace::when_no_temp_file);
    if (written.in_place && !written.error)
      log::warn(log::kConfigTarget,
                "cannot create a temporary file beside {}: {}; wrote the file in place, which is not crash-safe",
                path.string(), written.in_place.message());
    if (written.error) return failed(fmt::format("cannot write config {}: {}", path.string(), written.error.message()));
    config = std::move(next);
    return {};
  });
}

fs::path temporaries_journal() { return config_path().parent_path() / "unfinished-writes"; }

std::size_t remove_stale_temp_files(fs::file_time_type started) {
  const fs::path folder = config_path().parent_path();
  // One sweep covers lessons.toml as well as config.toml. A file that cannot be removed is logged
  // and left out of the count.
  const files::Cleanup cleanup =
      files::remove_stale_temporaries(folder, {"config.toml", "lessons.toml"}, temporaries_journal(), started);
  for (const auto& [path, error] : cleanup.failed)
    log::warn(log::kConfigTarget, "cannot remove stale temporary file {}: {}", path.string(), error.message());
  if (cleanup.removed > 0)
    log::info(log::kConfigTarget, "removed {} stale temporary file(s) of unfinished writes", cleanup.removed);
  return cleanup.removed;
}

}  // namespace lumifa::config
