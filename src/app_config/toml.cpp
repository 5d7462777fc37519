/*
 * Writes TOML strings and arrays by appending to a caller's buffer. On false the buffer may hold a
 * partial array, which the caller has to discard.
 */
#include "app_config/toml.hpp"

#include <cstdio>

#include "text/utf8.hpp"

namespace lumifa::config {

bool append_basic_string(std::string& out, std::string_view value) {
  if (!text::valid_utf8(value)) return false;
  out += '"';
  for (const char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return true;
}

bool append_array(std::string& out, std::size_t count, const std::function<bool(std::string&, std::size_t)>& element) {
  // None gives [], one stays on the line, and from two on each element gets its own line and a
  // trailing comma, which TOML allows.
  const bool one_per_line = count >= 2;
  out += '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (one_per_line) out += "\n    ";
    if (!element(out, i)) return false;
    if (one_per_line) out += ",";
  }
  out += one_per_line ? "\n]\n" : "]\n";
  return true;
}

}  // namespace lumifa::config
