// The config.toml reader: never crashes on any bytes, and whatever it reads is written back in a
// form that reads the same. Each input is read as it is, and also as the seed of a deeply nested
// text (which random bytes would reach only by chance): the first byte's low three bits pick a
// dotted key, a table header, an array-of-tables header, nested inline tables or nested arrays,
// its high five bits a scale, the second byte times 2^scale how many levels (up to 261 120, most
// inputs far fewer), and up to eight further bytes are the key part.
#include <cstdint>
#include <string>
#include <string_view>

#include "app_config/app_config.hpp"
#include "check.hpp"

namespace {

using namespace lumifa::config;

void check_reads_back(std::string_view text) {
  const AppConfig config = parse_config(text);
  const Serialized written = serialize_config(config);
  FUZZ_CHECK(written.error.empty());
  FUZZ_CHECK(parse_config(written.text) == config);
  FUZZ_CHECK(serialize_config(parse_config(written.text)).text == written.text);
}

std::string deep_text(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return {};
  const std::size_t levels = std::size_t{data[1]} << ((data[0] >> 3) % 11);
  std::string part(reinterpret_cast<const char*>(data + 2), std::min<std::size_t>(size - 2, 8));
  if (part.empty()) part = "a";
  std::string text = "favorites = [\"microscope-3d\"]\n";
  const auto dotted = [&] {
    std::string key;
    for (std::size_t i = 0; i < levels; ++i) key += (i ? "." : "") + part;
    return key;
  };
  switch ((data[0] & 7) % 5) {
    case 0: return text + dotted() + " = 1\n";
    case 1: return text + "[" + dotted() + "]\nb = 1\n";
    case 2: return text + "[[" + dotted() + "]]\nb = 1\n";
    case 3:
      text += "t = ";
      for (std::size_t i = 0; i < levels; ++i) text += "{ " + part + " = ";
      return text + "1" + std::string(levels, '}') + "\n";
    default: return text + "x = " + std::string(levels, '[') + std::string(levels, ']') + "\n";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_reads_back(std::string_view(reinterpret_cast<const char*>(data), size));
  check_reads_back(deep_text(data, size));
  return 0;
}
