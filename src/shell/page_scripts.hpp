// The script text every window shell puts into the page: the bridge's two halves and the call
// that delivers an application event to the page's listeners.
#pragma once

#include <string>
#include <string_view>

#include "ipc/dispatch.hpp"

namespace lumifa::shell {

/// The bridge's page half (bridge.js), run in the page's own world in the application's top
/// document before any page script; it is given the window operations' names.
std::string bridge_page_script();

/// The bridge's host half (bridge_world.js), run in a script world of its own where the host's
/// message handler lives; it is given the token and the channel's depth bound.
std::string bridge_host_script(std::string_view token);

/// The script that delivers `event` with `payload` to the page's listeners (nothing when the
/// page has no bridge).
std::string event_script(std::string_view event, const ipc::Json& payload);

}  // namespace lumifa::shell
