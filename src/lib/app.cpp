#include "lib/app.hpp"

#include <cstdio>
#include <iostream>
#include <stdexcept>

#include "app_config/app_config.hpp"
#include "commands/export_cmd.hpp"
#include "commands/prefs_cmd.hpp"
#include "content/content.hpp"
#include "ipc/dispatch.hpp"
#include "logging/log.hpp"
#include "logging/sinks.hpp"
#include "shell/shell.hpp"

namespace lumifa::app {
namespace {

using ipc::Args;
using ipc::Json;
using ipc::Runs;

// The one access table: which commands each window may call.
ipc::AccessRules access_rules() {
  std::set<std::string> main = {"cmd_get_app_info", "prefs_get", "fav_toggle", "recent_touch", "export_png"};
  for (auto& name : shell::window_operation_names()) main.insert(std::move(name));
  return {{"main", std::move(main)}};
}

// The process-wide logger with its console and file outputs; the web-view output waits for the
// shell. Throws when the log folder or file cannot be created.
log::EventSink& install_logger() {
  auto logger = std::make_shared<log::Logger>();
  logger->add(std::make_unique<log::StreamSink>(stdout));
  const auto log_file = shell::user_data_dir(kIdentifier) / "logs" / (std::string(kProductName) + ".log");
  logger->add(std::make_unique<log::FileSink>(log_file));
  auto events = std::make_unique<log::EventSink>();
  log::EventSink& sink = *events;
  logger->add(std::move(events));
  log::install(std::move(logger));
  return sink;
}

void register_commands(ipc::Dispatcher& d, config::ConfigStore& prefs, const shell::SaveDialog& dialog) {
  d.add("cmd_get_app_info", {Runs::main_thread, [](const Args&) { return commands::cmd_get_app_info(); }});
  d.add("prefs_get", {Runs::main_thread, [&prefs](const Args&) { return commands::prefs_get(prefs); }});
  d.add("fav_toggle", {Runs::main_thread, [&prefs](const Args& a) { return commands::fav_toggle(prefs, a.string("id")); }});
  d.add("recent_touch", {Runs::main_thread, [&prefs](const Args& a) { return commands::recent_touch(prefs, a.string("id")); }});
  d.add("export_png", {Runs::worker, [dialog](const Args& a) { return commands::export_png(dialog, a.string("name"), a.string("data")); }});
}

}  // namespace

int run(const Options& options) {
  std::unique_ptr<content::Table> content;
  std::unique_ptr<ipc::Dispatcher> dispatcher;
  std::unique_ptr<config::ConfigStore> prefs;
  std::unique_ptr<shell::Shell> shell;
  log::EventSink* log_events = nullptr;
  try {
    log_events = &install_logger();
    prefs = std::make_unique<config::ConfigStore>(config::load_config());

    content = content::make_embedded_table();
    dispatcher = std::make_unique<ipc::Dispatcher>(access_rules());
    // Commands run only once the event loop does, so the shell exists by the time a dialog opens.
    const shell::SaveDialog dialog = [&shell](const shell::SaveDialogRequest& request) { return shell->save_dialog(request); };
    register_commands(*dispatcher, *prefs, dialog);

    shell::AppSpec spec;
    spec.identifier = std::string(kIdentifier);
    spec.name = std::string(kProductName);
    spec.window.title = std::string(kWindowTitle);
    spec.content = content.get();
    spec.dispatcher = dispatcher.get();
    spec.automation = options.automation;
    spec.on_page_loaded = [](shell::Shell& s, std::string_view label) {
      if (label != "main") return;
      log::info(log::kAppTarget, "main webview finished loading");
      s.show_window(label);
    };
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

  log_events->attach([&shell](std::string_view event, const Json& payload) { shell->emit(event, payload); });
  const int status = shell->run();
  log_events->attach(nullptr);
  return status;
}

}  // namespace lumifa::app
