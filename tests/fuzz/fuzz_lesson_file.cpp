// The lesson-file importer: any bytes end in a lesson of known modules within the bounds, or in a
// string rejection; an accepted lesson's name is clean, and exported again it imports as the same lesson.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/utf8.hpp"
#include "check.hpp"
#include "commands/lessons_cmd.hpp"
#include "commands/prefs_cmd.hpp"
#include "ipc/dispatch.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumifa::commands;
  ImportedLesson imported;
  try {
    imported = parse_lesson_file(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const lumifa::ipc::CommandError& error) {
    FUZZ_CHECK(error.value.is_string());
    return 0;
  }
  FUZZ_CHECK(lumifa::config::check_lesson(imported.lesson).empty());
  // No control, format or bidirectional character reaches a lesson's name.
  FUZZ_CHECK(lumifa::text::strip_control_characters(imported.lesson.name) == imported.lesson.name);
  for (const auto& id : imported.lesson.modules)
    FUZZ_CHECK(std::find(KNOWN_ANIM_IDS.begin(), KNOWN_ANIM_IDS.end(), id) != KNOWN_ANIM_IDS.end());
  const ImportedLesson again = parse_lesson_file(lesson_file_text(imported.lesson));
  FUZZ_CHECK(again.skipped.empty() && again.lesson == imported.lesson);
  return 0;
}
