#include <cstdlib>
#include <optional>
#include <string>

#include "app_config/app_config.hpp"
#include "text/utf8.hpp"

namespace lumifa::config {
namespace {

// A home-folder variable counts only when it is set, valid UTF-8 and not empty.
std::optional<std::string> home_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value || !text::valid_utf8(value)) return std::nullopt;
  return value;
}

}  // namespace

std::filesystem::path config_path() {
  auto base = home_variable("USERPROFILE");
  if (!base) base = home_variable("HOME");
  return std::filesystem::path(base.value_or(".")) / ".lumifa_app" / "config.toml";
}

}  // namespace lumifa::config
