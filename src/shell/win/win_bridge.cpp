/*
 * Carries commands over WebView2 web messages. The injected script posts text made of a number, a
 * space and JSON; read_bridge_message turns it into a request or a refusal, and bridge_answer
 * sends the reply back under the same number.
 */
#include "shell/win/win_bridge.hpp"

#include <charconv>

#include "shell/bridge_host_js.hpp"
#include "shell/navigation.hpp"
#include "shell/page_scripts.hpp"
#include "shell/win/com.hpp"

namespace lumifa::shell::win {
namespace {

// The longest message number the host half sends (it counts from 1 up).
constexpr std::size_t kMaxNumberDigits = 15;

}  // namespace

std::string bridge_script(std::string_view token) {
  // The page half has no guard of its own (the other engine injects it into top documents only).
  return "if (window === window.top && window.location.origin === 'lumifa://localhost') {\n" + bridge_page_script() +
         "}\n" + std::string(kBridgeHostJs) + "(" + ipc::Json(std::string(token)).dump() + ");\n";
}

std::optional<BridgeMessage> read_bridge_message(ICoreWebView2WebMessageReceivedEventArgs* args, std::string_view token,
                                                 std::string_view document) {
  LPWSTR text = nullptr;
  if (FAILED(args->TryGetWebMessageAsString(&text))) {
    CoTaskMemFree(text);
    return std::nullopt;
  }
  const std::string message = take_co_string(text);
  const std::size_t space = message.find(' ');
  // The index of the space is also the digit count: "12 {}" gives 2. At most 15 characters keeps
  // the number well inside a long long.
  if (space == std::string::npos || space == 0 || space > kMaxNumberDigits) return std::nullopt;
  BridgeMessage read;
  const auto [end, error] = std::from_chars(message.data(), message.data() + space, read.number);
  // Parsing must stop exactly at the space, so "1x {}" is dropped, as are zero and negative
  // numbers.
  if (error != std::errc() || end != message.data() + space || read.number <= 0) return std::nullopt;

  LPWSTR source_text = nullptr;
  const std::string source = SUCCEEDED(args->get_Source(&source_text)) ? take_co_string(source_text) : std::string();
  // Checked only once the number is known, so that the refusal can be answered.
  if (!may_be_top_document(source, document)) {
    read.request = std::string("request refused");
    return read;
  }
  read.request = ipc::read_request_text(std::string_view(message).substr(space + 1), token);
  return read;
}

// The envelope is inserted unescaped, so it must already be valid JSON.
std::string bridge_answer(long long number, std::string_view envelope_json) {
  return "{\"id\":" + std::to_string(number) + ",\"reply\":" + std::string(envelope_json) + "}";
}

}  // namespace lumifa::shell::win
