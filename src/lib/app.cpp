#include "lib/app.hpp"

#include <iostream>
#include <stdexcept>

#include "content/content.hpp"
#include "ipc/dispatch.hpp"
#include "shell/shell.hpp"

namespace lumifa::app {
namespace {

// The one access table: which commands each window may call.
ipc::AccessRules access_rules() {
  std::set<std::string> main = {"cmd_get_app_info", "prefs_get", "fav_toggle", "recent_touch", "export_png"};
  for (auto& name : shell::window_operation_names()) main.insert(std::move(name));
  return {{"main", std::move(main)}};
}

}  // namespace

int run(const Options& options) {
  std::unique_ptr<content::Table> content;
  std::unique_ptr<ipc::Dispatcher> dispatcher;
  std::unique_ptr<shell::Shell> shell;
  try {
    content = content::make_embedded_table();
    dispatcher = std::make_unique<ipc::Dispatcher>(access_rules());

    shell::AppSpec spec;
    spec.identifier = std::string(kIdentifier);
    spec.name = std::string(kProductName);
    spec.window.title = std::string(kWindowTitle);
    spec.content = content.get();
    spec.dispatcher = dispatcher.get();
    spec.automation = options.automation;
    spec.on_page_loaded = [](shell::Shell& s, std::string_view label) { s.show_window(label); };
    spec.on_close_requested = [](shell::Shell& s, shell::CloseRequest& request) {
      // The window never closes on a system request; the page's own close button destroys it.
      request.cancel = true;
      s.emit("close-requested", nullptr);
    };
    shell = shell::create_shell(std::move(spec));
  } catch (const std::exception& error) {
    std::cerr << "error while building Lumifa application: " << error.what() << std::endl;
    return 1;
  }
  return shell->run();
}

}  // namespace lumifa::app
