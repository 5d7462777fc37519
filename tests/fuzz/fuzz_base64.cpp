// The export's base64 decoder: never crashes, and accepts exactly the canonical encodings
// (whatever it decodes encodes back to the very same text).
#include <cstdint>
#include <string>

#include "check.hpp"
#include "ipc/base64.hpp"

namespace {

std::string encode(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
    unsigned v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) text += k <= n ? kAlphabet[v >> (18 - 6 * k) & 63] : '=';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string bytes, error;
  if (lumifa::ipc::decode_base64(text, bytes, error)) {
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(encode(bytes) == text);
  } else {
    FUZZ_CHECK(!error.empty() && bytes.empty());
  }
  // Every valid encoding of the bytes round-trips, too.
  std::string again;
  FUZZ_CHECK(lumifa::ipc::decode_base64(encode(text), again, error) && again == text);
  return 0;
}
