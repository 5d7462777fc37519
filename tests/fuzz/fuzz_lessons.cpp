// The lessons.toml reader: never crashes on any bytes, reads either lessons within their bounds
// or none with a reason, and what it reads is written back in a form that reads the same.
#include <cstdint>
#include <string_view>

#include "app_config/lessons.hpp"
#include "check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumifa::config;
  const ParsedLessons parsed = parse_lessons(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.damage.empty()) {
    FUZZ_CHECK(parsed.lessons.empty());
    return 0;
  }
  FUZZ_CHECK(check_lessons(parsed.lessons).empty());
  const Serialized written = serialize_lessons(parsed.lessons);
  FUZZ_CHECK(written.error.empty());
  const ParsedLessons again = parse_lessons(written.text);
  FUZZ_CHECK(again.damage.empty() && again.lessons == parsed.lessons);
  return 0;
}
