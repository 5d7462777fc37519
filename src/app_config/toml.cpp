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

std::size_t append_string_array(std::string& out, const std::vector<std::string>& values) {
  const bool one_per_line = values.size() >= 2;
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (one_per_line) out += "\n    ";
    if (!append_basic_string(out, values[i])) return i;
    if (one_per_line) out += ",";
  }
  out += one_per_line ? "\n]\n" : "]\n";
  return values.size();
}

}  // namespace lumifa::config
