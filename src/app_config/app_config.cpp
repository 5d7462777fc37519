#include "app_config/app_config.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "app_config/damaged_file.hpp"
#include "app_config/file_io.hpp"
#include "app_config/toml.hpp"
#include "app_config/toml_bounds.hpp"
#include "app_config/utf8.hpp"
#include "logging/log.hpp"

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

}  // namespace

std::optional<AppConfig> try_parse_config(std::string_view text) {
  if (!valid_utf8(text) || !within_toml_bounds(text)) return std::nullopt;
  try {
    return read_config(toml::parse(text));
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
}

AppConfig parse_config(std::string_view text) { return try_parse_config(text).value_or(AppConfig{}); }

LoadedConfig load_config() {
  const fs::path path = config_path();
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return {};  // no file (or a folder, which no save replaces)
  // Read no more than the bound, so an oversized file costs no memory.
  const FileText file = read_file(path, kMaxConfigBytes);
  auto config = file.error ? std::nullopt : try_parse_config(file.text);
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
      if (error && fs::exists(path)) {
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
    if (const auto written = replace_file(path, serialized.text))
      log::warn(log::kConfigTarget, "cannot write config {}: {}", path.string(), written.message());
  });
}

}  // namespace lumifa::config
