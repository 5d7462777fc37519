#include "shell/safe_file_name.hpp"

#include "text/utf8.hpp"

namespace lumifa::shell {
namespace {

// Longest file name most file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;
// An extension longer than this is part of the name when the name is cut.
constexpr std::size_t kMaxExtensionBytes = 16;

void trim_end(std::string& text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  std::string clean = text::strip_control_characters(suggested);
  // Only what follows the last folder separator.
  if (const std::size_t last = clean.find_last_of("/\\"); last != std::string::npos) clean.erase(0, last + 1);
  const std::size_t first = clean.find_first_not_of(" .~");
  clean = first == std::string::npos ? "" : clean.substr(first);
  trim_end(clean);
  if (clean.size() <= kMaxNameBytes) return clean;
  // Too long: cut the stem at a character boundary, keeping a short extension.
  const std::size_t dot = clean.rfind('.');
  const std::string extension =
      dot != std::string::npos && clean.size() - dot <= kMaxExtensionBytes ? clean.substr(dot) : "";
  std::size_t cut = kMaxNameBytes - extension.size();
  while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
  std::string stem = clean.substr(0, cut);
  trim_end(stem);
  return stem + extension;
}

}  // namespace lumifa::shell
