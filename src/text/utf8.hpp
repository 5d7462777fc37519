// UTF-8 text: the one validity check (file text, written strings, home variables), the one rule
// for the characters a name the user sees may hold (file names, lesson names), and encoding.
#pragma once

#include <string>
#include <string_view>

namespace lumifa::text {

/// Returns whether the text is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view text);

/// Returns the text without what must not reach a name: invalid UTF-8, the C0 and C1 controls,
/// the line and paragraph separators and the format characters (the bidirectional marks,
/// embeddings, overrides and isolates among them), which make a name read differently from what
/// it is.
std::string strip_control_characters(std::string_view text);

/// Appends the UTF-8 form of the code point `c` (at most U+10FFFF, no surrogate) to `out`.
void append_utf8(std::string& out, char32_t c);

}  // namespace lumifa::text
