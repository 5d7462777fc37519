#include "shell/page_scripts.hpp"

#include "shell/bridge_js.hpp"
#include "shell/bridge_world_js.hpp"
#include "shell/window_operations.hpp"

namespace lumifa::shell {
namespace {

// JSON text that is also a safe script literal: no raw U+2028/U+2029 or "</script>" surprises,
// every non-ASCII character escaped; text that is not UTF-8 is replaced, never thrown on.
std::string literal(const ipc::Json& value) { return value.dump(-1, ' ', true, ipc::Json::error_handler_t::replace); }

}  // namespace

std::string bridge_page_script() {
  return std::string(kBridgeJs) + "(" + literal(window_operation_names()) + "," +
         std::to_string(ipc::kMaxRequestDepth) + "," + std::to_string(ipc::kMaxRequestChars) + ");\n";
}

std::string bridge_host_script(std::string_view token) {
  return std::string(kBridgeWorldJs) + "(" + literal(std::string(token)) + "," + std::to_string(ipc::kMaxRequestDepth) +
         ");\n";
}

std::string event_script(std::string_view event, const ipc::Json& payload) {
  return "window.__SHELL_INTERNALS__&&window.__SHELL_INTERNALS__.__dispatch(" + literal(std::string(event)) + "," +
         literal(payload) + ")";
}

}  // namespace lumifa::shell
