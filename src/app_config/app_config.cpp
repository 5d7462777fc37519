#include "app_config/app_config.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "app_config/file_io.hpp"
#include "app_config/toml.hpp"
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

// A home-folder variable counts only when it is set, valid UTF-8 and not empty.
std::optional<std::string> home_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value || !valid_utf8(value)) return std::nullopt;
  return value;
}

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

fs::path config_path() {
  auto base = home_variable("USERPROFILE");
  if (!base) base = home_variable("HOME");
  return fs::path(base.value_or(".")) / ".lumifa_app" / "config.toml";
}

AppConfig parse_config(std::string_view text) {
  if (!valid_utf8(text)) return {};
  try {
    return read_config(toml::parse(text)).value_or(AppConfig{});
  } catch (const toml::parse_error&) {
    return {};
  }
}

AppConfig load_config() {
  const FileText file = read_file(config_path());
  return file.error ? AppConfig{} : parse_config(file.text);
}

Serialized serialize_config(const AppConfig& config) {
  Serialized out;
  std::string& text = out.text;
  const auto fail = [&out](std::string reason) {
    out.text.clear();
    out.error = std::move(reason);
    return out;
  };

  text += "favorites = ";
  if (const std::size_t bad = append_string_array(text, config.favorites); bad != config.favorites.size())
    return fail("favorites[" + std::to_string(bad) + "] is not valid UTF-8");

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
  store.with([](const AppConfig& config) {
    const fs::path path = config_path();
    std::error_code error;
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
