// The one UTF-8 check of the configuration store: file text, written strings, home variables.
#pragma once

#include <string_view>

namespace lumifa::config {

/// Returns whether the text is valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view text);

}  // namespace lumifa::config
