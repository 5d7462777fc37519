// One request a page sends over the command channel, and the bounded reader for transports that
// receive it as JSON text. A request is an object {token, cmd, args, bytes}: the token proves it
// comes from the bridge, cmd names the command, args (any JSON, usually an object) are its
// arguments, and the optional bytes (an object of base64 texts by name) are arguments that hold
// bytes, such as a picture: the page's message channels carry no typed arrays.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "ipc/dispatch.hpp"

namespace lumifa::ipc {

struct Request {
  std::string cmd;
  Json args;
};

/// Returns the request, or the text the page gets instead: "request refused" for anything but
/// an object carrying `token`, else why it is not a valid request. The channel's bounds
/// (kMaxRequestChars, kMaxRequestDepth, kMaxRequestValues) are checked while the text is read,
/// so no oversized or deeply nested text is ever built into a value.
std::variant<Request, std::string> read_request_text(std::string_view json_text, std::string_view token);

/// Puts the bytes arguments `encoded` (base64 texts by name) into `args` as binary values; false
/// with the refusal the page gets otherwise.
bool add_bytes(Json& args, const Json& encoded, std::string& refusal);

}  // namespace lumifa::ipc
