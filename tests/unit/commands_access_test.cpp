#include <gtest/gtest.h>

#include <optional>

#include "app/register_commands.hpp"
#include "shell/window_operations.hpp"

namespace {

using lumifa::ipc::Caller;
using lumifa::ipc::Outcome;

// Every command the application registers, as the page and as a module frame ask for it: the
// registrations are the only list, so this walks them rather than a list of its own.
TEST(Commands, EveryOneIsReachableFromThePageAndRefusedFromAModuleFrame) {
  lumifa::ipc::Dispatcher d("main");
  lumifa::config::ConfigStore prefs;
  lumifa::config::LessonStore lessons;
  lumifa::app::register_commands(d, prefs, lessons,
                                 {[](const auto&) { return std::optional<std::filesystem::path>(); },
                                  [](const auto&) { return std::optional<std::filesystem::path>(); }});
  lumifa::app::register_capture_command(d, {});
  lumifa::commands::LessonInkStore ink;
  lumifa::app::register_lesson_ink_commands(d, ink);
  lumifa::app::register_lesson_exports(d, {}, {});
  lumifa::app::register_presenter_commands(d, {});
  lumifa::shell::register_window_operations(d, [] { return nullptr; });
  const auto names = d.names();
  for (const char* expected :
       {"cmd_get_app_info", "prefs_get", "fav_toggle", "recent_touch", "export_png", "lessons_get", "lessons_save",
        "lesson_export", "lesson_import", "lesson_ink_get", "lesson_ink_save", "deck_export", "handout_export",
        "capture_stage", "presenter_window_open", "present_relay", "presenter_screens_set", "shell:window.destroy"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  for (const auto& name : names) {
    Outcome refusal;
    EXPECT_NE(d.lookup("main", name, refusal, Caller::page), nullptr) << name << ": " << refusal.value;
    const auto* command = d.lookup("main", name, refusal, Caller::module_frame);
    if (command && command->access.module_frame) continue;  // a command open to frames says so
    EXPECT_EQ(command, nullptr) << name;
    EXPECT_EQ(refusal.value, "Command " + name + " not allowed by ACL");
  }
}

}  // namespace
