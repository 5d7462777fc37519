// The command channel's transport on WebKitGTK: puts the bridge's two halves into the top
// document of the application's origin, receives the host half's messages through the one
// script message handler, reads them and carries the channel's replies back.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/command_channel.hpp"

namespace lumifa::shell::gtk {

/// Adds the bridge scripts and the message handler to `scripts`; each message is read and handed
/// to `channel`, and accepted only while `view`'s top document may hold the bridge
/// (`document`, see may_be_top_document). `channel` and `view` must outlive `scripts`' signals.
void connect_message_transport(WebKitUserContentManager* scripts, CommandChannel& channel, WebKitWebView* const& view,
                               std::string document);

}  // namespace lumifa::shell::gtk
