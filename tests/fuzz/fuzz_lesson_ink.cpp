// The lesson-ink.json reader: never crashes on any bytes, reads either ink within its bounds or
// none with a reason, and each lesson it reads is one that a save takes as it is.
#include <cstdint>
#include <string_view>

#include "check.hpp"
#include "commands/lesson_ink_cmd.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumifa::commands;
  const ParsedInk parsed = parse_lesson_ink(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.damage.empty()) {
    FUZZ_CHECK(parsed.lessons.empty());
    return 0;
  }
  FUZZ_CHECK(parsed.lessons.is_object());
  for (const auto& [lesson, pages] : parsed.lessons.items()) FUZZ_CHECK(check_ink_pages(pages).empty());
  return 0;
}
