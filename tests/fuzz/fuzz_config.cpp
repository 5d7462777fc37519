// The config.toml reader: never crashes on any bytes, and whatever it reads is written back in a
// form that reads the same.
#include <cstdint>
#include <string_view>

#include "app_config/app_config.hpp"
#include "check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lumifa::config;
  const AppConfig config = parse_config(std::string_view(reinterpret_cast<const char*>(data), size));
  const Serialized written = serialize_config(config);
  FUZZ_CHECK(written.error.empty());
  FUZZ_CHECK(parse_config(written.text) == config);
  FUZZ_CHECK(serialize_config(parse_config(written.text)).text == written.text);
  return 0;
}
