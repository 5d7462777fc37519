// Reads a request that a page posted to the command channel. The token is checked first, by
// reading that one property, so a refused message costs no more than that; an accepted one is
// checked against the channel's limits before anything is copied, then turned into JSON. The
// engine's message channel carries no typed arrays (it turns them into objects of numbered
// members), so bytes arguments come as base64 text in the message's `bytes` member, by name,
// and become binary values of the arguments (read with ipc::Args::bytes).
#pragma once

#include <jsc/jsc.h>

#include <optional>
#include <string>
#include <string_view>

#include "ipc/request.hpp"

namespace lumifa::shell::gtk {

using ipc::Request;

/// Returns the request, or sets `refusal` to the text the page gets instead: "request refused"
/// for anything but a plain object carrying `token`, else why it is not a valid request.
std::optional<Request> read_request(JSCValue* message, std::string_view token, std::string& refusal);

}  // namespace lumifa::shell::gtk
