/*
 * Turns base64 text into bytes through a 256-entry lookup table built at compile time.
 * decode_base64 settles the length and the padding first, decodes the leading groups in a loop,
 * then takes the last group apart, since only that one may be padded. When a group holds a bad
 * symbol, describe_fault scans it again to name the byte and its offset, and the output is
 * emptied.
 */
#include "ipc/base64.hpp"

#include <array>
#include <cstdint>

#include <fmt/format.h>

namespace lumifa::ipc {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kInvalid);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}
constexpr auto kTable = make_table();

std::string describe_byte(unsigned char c) {
  // A blank, a control character or a non-ASCII byte is given in hex only, so the message stays
  // printable ASCII.
  if (c >= 0x21 && c < 0x7F) return fmt::format("'{}' (0x{:02X})", static_cast<char>(c), c);
  return fmt::format("0x{:02X}", c);
}

// Describes the first byte from `from` on that is not in the alphabet (the caller knows there is one).
std::string describe_fault(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (kTable[static_cast<unsigned char>(text[i])] != kInvalid) ++i;
  if (text[i] == '=') return fmt::format("padding \"=\" before the end at offset {}", i);
  return fmt::format("invalid character {} at offset {}", describe_byte(static_cast<unsigned char>(text[i])), i);
}

}  // namespace

bool decode_base64(std::string_view text, std::string& bytes, std::string& error) {
  bytes.clear();
  if (text.size() % 4 != 0) {
    error = fmt::format("invalid length {} (not a multiple of 4; \"=\" padding is required)", text.size());
    return false;
  }
  // Without this return, text.size() - 4 below would wrap around.
  if (text.empty()) return true;

  // Every group but the last holds four symbols; the last may end in one or two "=".
  const std::size_t last = text.size() - 4;
  const std::size_t padding = text[last + 3] != '=' ? 0 : text[last + 2] != '=' ? 1 : 2;
  // "TWE=" has last = 0 and padding = 1, so room is made for 2 bytes.
  bytes.resize(last / 4 * 3 + 3 - padding);

  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < last; i += 4, out += 3) {
    const std::uint32_t a = kTable[in[i]], b = kTable[in[i + 1]], c = kTable[in[i + 2]], d = kTable[in[i + 3]];
    // Valid symbols are at most 63 and so is their OR, while a single kInvalid (0xFF) lifts it
    // above; one test covers all four.
    if ((a | b | c | d) > 63) {
      error = describe_fault(text, i);
      bytes.clear();
      return false;
    }
    const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
  }

  const std::size_t symbols = 4 - padding;
  std::uint32_t v = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const std::uint32_t symbol = k < symbols ? kTable[in[last + k]] : 0;
    if (symbol > 63) {
      error = describe_fault(text, last);
      bytes.clear();
      return false;
    }
    v = v << 6 | symbol;
  }
  // The bits that the padding leaves unused must be zero (the canonical form).
  const std::uint32_t unused = padding == 2 ? v & 0xFFFF : padding == 1 ? v & 0xFF : 0;
  // For "TQ==" v is 0x4D0000, which passes and yields the byte 0x4D; "TR==" gives 0x4D1000, whose
  // low 16 bits are not zero, and is refused at offset 1.
  if (unused != 0) {
    error = fmt::format("non-zero unused bits in the last symbol at offset {}", last + symbols - 1);
    bytes.clear();
    return false;
  }
  out[0] = static_cast<unsigned char>(v >> 16);
  if (padding < 2) out[1] = static_cast<unsigned char>(v >> 8);
  if (padding < 1) out[2] = static_cast<unsigned char>(v);
  return true;
}

}  // namespace lumifa::ipc
