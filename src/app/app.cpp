#include "app/app.hpp"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>

#include "app/register_commands.hpp"
#include "app_config/app_config.hpp"
#include "app_config/lessons.hpp"
#include "content/content.hpp"
#include "files/temporaries.hpp"
#include "ipc/dispatch.hpp"
#include "logging/log.hpp"
#include "logging/sinks.hpp"
#include "shell/shell.hpp"

namespace lumifa::app {
namespace {

using ipc::Json;

// The process-wide logger with its console and file outputs; the web-view output waits for the
// shell. A log file that cannot be opened sends its lines to standard error instead.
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

}  // namespace

int run(const Options& options) {
  const auto started = std::filesystem::file_time_type::clock::now();
  std::unique_ptr<content::Table> content;
  std::unique_ptr<ipc::Dispatcher> dispatcher;
  std::unique_ptr<config::ConfigStore> prefs;
  config::LessonStore lessons;
  commands::LessonInkStore lesson_ink;
  std::unique_ptr<shell::Shell> shell;
  log::EventSink* log_events = nullptr;
  std::unique_ptr<shell::SingleInstance> instance;
  try {
    log_events = &install_logger();
    // One instance per user's files: a second start brings the first window forward and ends, so
    // two processes never overwrite each other's saves.
    instance = shell::claim_single_instance(kIdentifier,
                                            {config::config_path().parent_path(), shell::user_data_dir(kIdentifier)});
    if (!instance) {
      log::info(log::kAppTarget, "Lumifa is already running; its window was brought to the front");
      return 0;
    }
    prefs = std::make_unique<config::ConfigStore>(config::load_config());
    config::remove_stale_temp_files(started);
    files::keep_journal(config::temporaries_journal());
    lessons = config::load_lessons();
    lesson_ink = commands::load_lesson_ink();

    content = content::make_embedded_table();
    dispatcher = std::make_unique<ipc::Dispatcher>("main");
    // Commands run only once the event loop does, so the shell exists by the time a dialog opens.
    const shell::SaveDialog dialog = [&shell](const shell::SaveDialogRequest& r) { return shell->save_dialog(r); };
    const Dialogs dialogs{dialog, [&shell](const shell::OpenDialogRequest& r) { return shell->open_dialog(r); }};
    register_commands(*dispatcher, *prefs, lessons, dialogs);
    register_lesson_ink_commands(*dispatcher, lesson_ink);
    register_lesson_exports(*dispatcher, dialogs,
                            [&shell](const shell::Handout& handout) { return shell->handout_pdf(handout); });
    register_capture_command(*dispatcher,
                             {
                                 [&shell](const shell::CssRect& rect) { return shell->snapshot_png(rect); },
                                 dialog,
                                 [&shell](const std::string& png) { shell->copy_png_to_clipboard(png); },
                             },
                             dialogs.one_at_a_time);
    register_presenter_commands(
        *dispatcher, {
                         [&shell, &prefs] {
                           const bool swapped = prefs->with(
                               [](const config::AppConfig& config) { return config.presenter_screens_swapped; });
                           return shell->open_presenter_window(swapped);
                         },
                         [&shell] { shell->close_presenter_window(); },
                         [&shell](const Json& message) { shell->emit(kPresentRelayEvent, message); },
                     });

    shell::AppDescription app;
    app.identifier = std::string(kIdentifier);
    app.name = std::string(kProductName);
    app.window.title = std::string(kWindowTitle);
    app.content = content.get();
    app.dispatcher = dispatcher.get();
    app.automation = options.automation;
    app.on_page_loaded = [](shell::Shell& s, std::string_view label) {
      if (label != "main") return;
      log::info(log::kAppTarget, "main webview finished loading");
      s.show_window(label);
    };
    app.on_close_requested = [](shell::Shell& s, shell::CloseRequest& request) {
      // The window never closes on a system request; the page's own close button destroys it.
      request.cancel = true;
      s.emit("close-requested", nullptr);
    };
    // With its window gone the process may still take seconds to end (the clipboard's hand-over);
    // a start meanwhile must be a start of its own, not a call to a process without a window.
    app.on_windows_gone = [&instance] { instance.reset(); };
    app.on_platform_log = [](int severity, std::string_view domain, std::string_view message) {
      const auto level = static_cast<log::Level>(severity);
      if (log::enabled(level)) log::write(level, domain, message);
    };
    shell = shell::create_shell(std::move(app));
  } catch (const std::exception& error) {
    std::cerr << "error while building Lumifa application: " << error.what() << std::endl;
    return 1;
  }

  instance->on_activate([&shell] { shell->show_window("main"); });
  log_events->attach([&shell](std::string_view event, const Json& payload) { shell->emit(event, payload); });
  const int status = shell->run();
  if (instance) instance->on_activate(nullptr);
  log_events->attach(nullptr);
  return status;
}

}  // namespace lumifa::app
