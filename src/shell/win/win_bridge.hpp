// The command channel's transport on WebView2: the scripts that give the application's top
// document its bridge, and the reading of what it posts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ipc/request.hpp"
#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// The script put into every new document before its own scripts run: the bridge's page half
/// and this transport's host half with the token, active in the application's top document only.
std::string bridge_script(std::string_view token);

/// One message from the top document: its number, to answer it with, and the request read from
/// it or the refusal the page gets instead.
struct BridgeMessage {
  long long number = 0;
  std::variant<ipc::Request, std::string> request;
};

/// Reads a message the view received (from its top document only: frames post to their own
/// frame objects, which the shell never listens to). A message from any document but the
/// catalogue (`document`, see may_be_top_document), or without the right token, is refused; one
/// that is not "<number> <JSON>" text cannot be answered at all and gives none.
std::optional<BridgeMessage> read_bridge_message(ICoreWebView2WebMessageReceivedEventArgs* args, std::string_view token,
                                                 std::string_view document);

/// The answer to message `number`, as JSON for PostWebMessageAsJson.
std::string bridge_answer(long long number, std::string_view envelope_json);

}  // namespace lumifa::shell::win
