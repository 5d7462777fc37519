// A strict decoder of standard base64: alphabet A–Z a–z 0–9 + /, "=" padding required, nothing
// else accepted (no blanks, no line breaks, no missing padding, no stray bits in the last symbol).
#pragma once

#include <string>
#include <string_view>

namespace lumifa::ipc {

/// Decodes `text` into `bytes`; on failure returns false and describes the fault in `error`.
bool decode_base64(std::string_view text, std::string& bytes, std::string& error);

}  // namespace lumifa::ipc
