#include "app_config/app_config.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <fmt/format.h>
#include <toml++/toml.h>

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

// Returns the offset of the first byte that breaks UTF-8 (overlong forms, surrogates and values
// past U+10FFFF included), or npos when the text is valid.
std::size_t invalid_utf8_at(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    if (text.size() - i < length) return i;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

bool sync_to_disk(std::FILE* file) {
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

bool valid_utf8(std::string_view text) { return invalid_utf8_at(text) == std::string_view::npos; }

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

// Appends `value` as a TOML basic string; false when it is not valid UTF-8.
bool append_basic_string(std::string& out, std::string_view value) {
  if (!valid_utf8(value)) return false;
  out += '"';
  for (const char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return true;
}

// Reads the whole file; none when it cannot be opened or read (a folder, for one).
std::optional<std::string> read_file(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
  const bool failed = std::ferror(file);
  std::fclose(file);
  if (failed) return std::nullopt;
  return text;
}

std::error_code last_os_error() { return {errno, std::generic_category()}; }

// Writes the text to a new file and forces it to the disk.
std::error_code write_new_file(const fs::path& path, std::string_view text) {
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (!file) return last_os_error();
  std::error_code error;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0 || !sync_to_disk(file))
    error = last_os_error();
  if (std::fclose(file) != 0 && !error) error = last_os_error();
  return error;
}

std::string random_suffix() {
  std::random_device device;
  return fmt::format("{:08x}", device());
}

// Replaces the file's content without ever leaving it partly written: a save that stops
// part-way (disk full, the process killed) would otherwise truncate the old record away. The
// text goes to a temporary file beside it, which then takes the file's place in one rename.
std::error_code replace_file(const fs::path& path, std::string_view text) {
  std::error_code error, not_there;
  // Through a symbolic link, replace the file it points to, not the link.
  const fs::path target = fs::is_symlink(path, not_there) ? fs::canonical(path, error) : path;
  if (error) return error;
  // A file that cannot be written to (read-only, a folder) keeps its content.
  const bool exists = fs::exists(target, error);
  if (exists) {
    std::FILE* probe = std::fopen(target.c_str(), "r+b");
    if (!probe) return last_os_error();
    std::fclose(probe);
  }
  const fs::path temp = target.parent_path() / (target.filename().string() + "." + random_suffix() + ".tmp");
  error = write_new_file(temp, text);
  if (!error && exists) fs::permissions(temp, fs::status(target).permissions(), error);
  if (!error) fs::rename(temp, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temp, ignored);
  }
  return error;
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
  const auto text = read_file(config_path());
  return text ? parse_config(*text) : AppConfig{};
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
