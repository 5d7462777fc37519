#include "app_config/toml_bounds.hpp"

#include <string>
#include <vector>

namespace lumifa::config {
namespace {

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool within_bounds() {
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i_;
      } else if (c == '\n') {
        ++i_;
        if (open_.empty()) expect_key_ = true;
      } else if (c == '#') {
        while (i_ < text_.size() && text_[i_] != '\n') ++i_;
      } else if (expect_key_ && open_.empty() && c == '[') {
        if (!header()) return false;
      } else if (expect_key_ && c != '}') {
        if (!key()) return false;
      } else if (!value_char(c)) {
        return false;
      }
    }
    return true;
  }

 private:
  int depth() const {
    int total = table_depth_;
    for (const Open& open : open_) total += open.levels;
    return total;
  }

  // Skips a string starting at i_; single-line strings end at the line's end, where the reader
  // stops with an error anyway.
  void skip_string() {
    const char quote = text_[i_];
    const bool multi = text_.substr(i_, 3) == std::string(3, quote);
    i_ += multi ? 3 : 1;
    while (i_ < text_.size()) {
      const char c = text_[i_];
      if (c == '\\' && quote == '"') {
        i_ += 2;
      } else if (!multi && c == '\n') {
        return;
      } else if (multi && text_.substr(i_, 3) == std::string(3, quote)) {
        i_ += 3;
        for (int extra = 0; extra < 2 && i_ < text_.size() && text_[i_] == quote; ++extra) ++i_;
        return;
      } else {
        ++i_;
        if (!multi && c == quote) return;
      }
    }
  }

  void skip_blanks() {
    while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t')) ++i_;
  }

  // Reads a dotted key and returns its number of parts. Anything that is not a separator counts
  // as part of a bare key, so no part goes uncounted whatever the reader accepts in keys.
  int key_parts() {
    int parts = 1;
    for (;;) {
      skip_blanks();
      if (i_ >= text_.size()) return parts;
      const char c = text_[i_];
      if (c == '"' || c == '\'') {
        skip_string();
      } else if (c == '.') {
        ++parts;
        ++i_;
      } else if (c == '=' || c == ']' || c == '\n' || c == '#' || c == '[' || c == '{' || c == '}' || c == ',') {
        return parts;
      } else {
        ++i_;
      }
    }
  }

  bool header() {
    const bool array = text_.substr(i_, 2) == "[[";
    i_ += array ? 2 : 1;
    table_depth_ = key_parts() + (array ? 1 : 0);  // each table of an array nests one level deeper
    for (int closing = 0; closing < (array ? 2 : 1) && i_ < text_.size() && text_[i_] == ']'; ++closing) ++i_;
    return table_depth_ <= kMaxConfigDepth;
  }

  bool key() {
    const int parts = key_parts();
    if (depth() + parts > kMaxConfigDepth) return false;
    pending_ = parts;
    expect_key_ = false;
    if (i_ < text_.size() && text_[i_] == '=') ++i_;
    return true;
  }

  bool value_char(char c) {
    switch (c) {
      case '"':
      case '\'':
        skip_string();
        return true;
      case '[':
      case '{':
        open_.push_back({pending_ + 1, c});
        pending_ = 0;
        ++i_;
        if (c == '{') expect_key_ = true;
        return depth() <= kMaxConfigDepth;
      case ']':
      case '}':
        if (!open_.empty()) open_.pop_back();
        ++i_;
        return true;
      case ',':
        ++i_;
        expect_key_ = inline_table_open();
        return true;
      default:
        ++i_;
        return true;
    }
  }

  bool inline_table_open() const { return !open_.empty() && open_.back().kind == '{'; }

  // An open array or inline table: the levels it adds and its opening bracket.
  struct Open {
    int levels;
    char kind;
  };

  std::string_view text_;
  std::size_t i_ = 0;
  bool expect_key_ = true;
  int table_depth_ = 0;
  int pending_ = 0;            // parts of the key whose value comes next
  std::vector<Open> open_;
};

}  // namespace

bool within_toml_bounds(std::string_view text) {
  return text.size() <= kMaxConfigBytes && Scanner(text).within_bounds();
}

}  // namespace lumifa::config
