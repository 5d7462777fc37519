// The command channel with the host's commands: any command name from the page and any
// arguments, valid JSON or not, end in a result or a string rejection; the process never stops,
// config.toml always holds exactly the store's record and lessons.toml the stored lessons.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "app_config/app_config.hpp"
#include "app_config/lessons.hpp"
#include "check.hpp"
#include "ipc/dispatch.hpp"
#include "commands/lessons_cmd.hpp"
#include "app/register_commands.hpp"

namespace {

namespace fs = std::filesystem;
using lumifa::ipc::Json;

const char* const kCommands[] = {"cmd_get_app_info", "prefs_get",     "fav_toggle",    "recent_touch",
                                 "export_png",       "lessons_get",   "lessons_save",  "lesson_export",
                                 "lesson_import",    "capture_stage", "shell:nope"};

// What a picture of the page is here: a PNG header, and a view of 800 × 600 CSS pixels.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02", 24);

struct Host {
  fs::path home;
  lumifa::config::ConfigStore prefs;
  lumifa::config::LessonStore lessons;
  lumifa::ipc::Dispatcher dispatcher{"main"};
  bool cancel = true;

  Host() {
    std::string folder = (fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()).string() + "/lumifa-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder.data()));
    home = folder;
    setenv("HOME", folder.c_str(), 1);
    unsetenv("USERPROFILE");
    // The open dialog picks the file the last export wrote, so imports read what exports wrote.
    const auto chosen = [this](const auto&) -> std::optional<fs::path> {
      if (cancel) return std::nullopt;
      return home / "export.file";
    };
    lumifa::app::register_commands(dispatcher, prefs, lessons, {chosen, chosen});
    lumifa::app::register_capture_command(dispatcher, {
        [](const lumifa::shell::CssRect& r) {
          const bool inside = r.x + r.width <= 800 && r.y + r.height <= 600;
          return lumifa::shell::Snapshot{inside ? kPng : std::string(), 800, 600};
        },
        chosen,
        [](const std::string&) {},
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host host;
  if (size < 1) return 0;
  const char* name = kCommands[(data[0] & 0x7F) % std::size(kCommands)];
  host.cancel = data[0] & 0x80;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  Json args = Json::parse(text, nullptr, false);
  if (args.is_discarded()) args = text;  // not JSON: the raw text as one string value

  lumifa::ipc::Outcome outcome;
  if (const auto* command = host.dispatcher.lookup("main", name, outcome))
    outcome = lumifa::ipc::Dispatcher::run(*command, name, args);
  if (!outcome.ok) FUZZ_CHECK(outcome.value.is_string());
  if (outcome.ok && (std::string_view(name) == "fav_toggle" || std::string_view(name) == "recent_touch")) {
    FUZZ_CHECK(outcome.value.is_array());
    const auto record = host.prefs.with([](const lumifa::config::AppConfig& c) { return c; });
    FUZZ_CHECK(lumifa::config::load_config().config == record);
  }
  if (outcome.ok && std::string_view(name) == "lessons_save") {
    FUZZ_CHECK(outcome.value == lumifa::commands::lessons_get(host.lessons));
    FUZZ_CHECK(lumifa::config::load_lessons().lessons == host.lessons.lessons);
  }
  if (outcome.ok && std::string_view(name) == "export_png") FUZZ_CHECK(outcome.value.is_string());
  if (outcome.ok && std::string_view(name) == "capture_stage")
    FUZZ_CHECK(outcome.value.is_string() || outcome.value == Json({{"width", 3}, {"height", 2}}));
  return 0;
}
