#include "shell/safe_file_name.hpp"

#include <optional>

namespace lumifa::shell {
namespace {

// Longest file name most file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;
// An extension longer than this is part of the name when the name is cut.
constexpr std::size_t kMaxExtensionBytes = 16;

// Characters that must not reach a file name: C0 and C1 controls, the line and paragraph
// separators, and the format characters (the bidirectional marks, embeddings, overrides and
// isolates among them), which make a name read differently from what it is.
bool unwanted(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x605) || c == 0x61C || c == 0x6DD ||
         c == 0x70F || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || c == 0x110BD ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE007F);
}

// Decodes one UTF-8 sequence at `i`; none (and one byte consumed) for an invalid one.
std::optional<char32_t> next_code_point(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  const int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || text.size() - i < static_cast<std::size_t>(length - 1)) return std::nullopt;
  char32_t c = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte & 0x3F);
    ++i;
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void trim_end(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  std::string clean;
  for (std::size_t i = 0; i < suggested.size();) {
    const auto c = next_code_point(suggested, i);
    if (!c || unwanted(*c)) continue;
    if (*c == '/' || *c == '\\') {
      clean.clear();  // keep only what follows the last folder separator
      continue;
    }
    append_utf8(clean, *c);
  }
  const std::size_t first = clean.find_first_not_of(" .~");
  clean = first == std::string::npos ? "" : clean.substr(first);
  trim_end(clean);
  if (clean.size() <= kMaxNameBytes) return clean;
  // Too long: cut the stem at a character boundary, keeping a short extension.
  const std::size_t dot = clean.rfind('.');
  const std::string extension = dot != std::string::npos && clean.size() - dot <= kMaxExtensionBytes ? clean.substr(dot) : "";
  std::size_t cut = kMaxNameBytes - extension.size();
  while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
  std::string stem = clean.substr(0, cut);
  trim_end(stem);
  return stem + extension;
}

}  // namespace lumifa::shell
