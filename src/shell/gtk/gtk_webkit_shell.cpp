// The window shell on GTK 3 + WebKitGTK 4.1: the only code that talks to the toolkit.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <clocale>
#include <future>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>

#include "shell/bridge_js.hpp"
#include "shell/bridge_world_js.hpp"
#include "shell/gtk/glib_util.hpp"
#include "shell/gtk/gtk_downloads.hpp"
#include "shell/gtk/gtk_fullscreen_escape.hpp"
#include "shell/gtk/gtk_input_method.hpp"
#include "shell/gtk/gtk_open_dialog.hpp"
#include "shell/gtk/gtk_save_dialog.hpp"
#include "shell/gtk/gtk_recovery.hpp"
#include "shell/gtk/gtk_snapshot.hpp"
#include "shell/gtk/gtk_window_frame.hpp"
#include "shell/gtk/js_request.hpp"
#include "shell/gtk/scheme.hpp"
#include "shell/gtk/web_settings.hpp"
#include "shell/shell.hpp"
#include "shell/task_pool.hpp"

namespace lumifa::shell {
namespace gtk {
namespace {

using ipc::Json;

constexpr const char* kHandlerName = "lumifa";
constexpr const char* kBridgeWorld = "lumifa-bridge";
constexpr guint kWebProcessMemoryLimitMB = 2048;

std::string random_token() {
  std::random_device device;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char chunk[9];
    g_snprintf(chunk, sizeof chunk, "%08x", device());
    token += chunk;
  }
  return token;
}

// The last primary press on the view, kept so that a page's request to move the window can
// hand the real button, root position and timestamp to the window manager.
struct Press {
  guint button = 0;
  gint x_root = 0, y_root = 0;
  guint32 time = 0;
  bool held = false;
};

class GtkShell final : public Shell {
 public:
  explicit GtkShell(AppDescription app);
  ~GtkShell() override;

  int run() override;
  void show_window(std::string_view label) override;
  void emit(std::string_view event, const Json& payload) override;
  std::optional<std::filesystem::path> save_dialog(const SaveDialogRequest& request) override;
  std::optional<std::filesystem::path> open_dialog(const OpenDialogRequest& request) override;
  Snapshot snapshot_png(const CssRect& rect) override {
    return gtk::snapshot_png([this] { return view_; }, rect);
  }
  void copy_png_to_clipboard(const std::string& png) override { gtk::copy_png_to_clipboard(png); }

  bool always_on_top() const { return always_on_top_; }
  void set_always_on_top_flag(bool value) { always_on_top_ = value; }
  void start_move(GtkWindow* window);

 private:
  void register_window_operations(ipc::Dispatcher& dispatcher);
  void handle_message(JSCValue* message, WebKitScriptMessageReply* reply);
  static void send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const ipc::Outcome& outcome);
  bool decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void on_resized();

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

  // Opens a save or open dialog with its parent and the function to call once it answers.
  using OpenChooser = std::function<GtkWidget*(GtkWindow*, std::function<void(SaveChoice)>)>;
  // Shows the dialog on the main thread, modal, and waits for it (cancelled when the shell ends).
  std::optional<std::filesystem::path> run_dialog(const OpenChooser& open);

  AppDescription app_;
  std::string token_ = random_token();
  TaskPool pool_{2};
  Ref<WebKitWebContext> context_;
  GtkWidget* window_ = nullptr;  // owned by GTK once shown; null after destroy
  WebKitWebView* view_ = nullptr;
  bool always_on_top_ = false;
  int width_ = 0, height_ = 0;
  Press press_;
  std::unique_ptr<PageRecovery> recovery_;
  std::set<GtkWidget*> open_dialogs_;  // save and open dialogs on screen (main thread only)
  bool closing_ = false;               // the shell is shutting down: no new dialogs, no replies
};

// Hands GLib's structured log records (GTK, GIO, WebKit) to the application's logger; what GLib's
// default writer would drop (debug and info unless G_MESSAGES_DEBUG asks for them) stays dropped.
GLogWriterOutput forward_log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  const auto& sink = *static_cast<const std::function<void(int, std::string_view, std::string_view)>*>(data);
  std::string_view domain, message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    const auto* text = static_cast<const char*>(fields[i].value);
    if (!text || fields[i].length > 0) continue;  // only NUL-terminated strings
    if (key == "GLIB_DOMAIN") domain = text;
    if (key == "MESSAGE") message = text;
  }
  const std::string domain_text(domain);
  if (g_log_writer_default_would_drop(level, domain.empty() ? nullptr : domain_text.c_str())) return G_LOG_WRITER_HANDLED;
  const int severity = (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) ? 1
                       : (level & G_LOG_LEVEL_WARNING)                      ? 2
                       : (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) ? 3
                                                                            : 4;
  sink(severity, domain.empty() ? "glib" : domain, message);
  if ((level & G_LOG_LEVEL_ERROR) && message.starts_with("readPIDFromPeer"))
    restart_after_failed_launch([&sink](std::string_view text) { sink(2, "lumifa_app_lib::shell", text); });
  return G_LOG_WRITER_HANDLED;
}

// Every text on screen is Chinese, the toolkit's own too (dialog buttons, the file chooser), in
// whatever language the session runs: messages come from the zh_CN catalogues. Where the zh_CN
// locale is not installed, C.UTF-8 lets gettext still follow LANGUAGE (plain C ignores it).
// Translations are converted to the character set of LC_CTYPE, so that stays UTF-8.
void use_chinese_messages() {
  setlocale(LC_ALL, "");
  if (!g_get_charset(nullptr)) setlocale(LC_CTYPE, "C.UTF-8");
  if (!setlocale(LC_MESSAGES, "zh_CN.UTF-8")) setlocale(LC_MESSAGES, "C.UTF-8");
  g_setenv("LANGUAGE", "zh_CN", TRUE);
  gtk_disable_setlocale();
}

GtkShell::GtkShell(AppDescription app) : app_(std::move(app)) {
  auto gl_renderer = probe_gl_renderer();
  if (app_.on_platform_log) g_log_set_writer_func(forward_log, &app_.on_platform_log, nullptr);
  use_chinese_messages();
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open a display (is DISPLAY set?)");
  if (!app_.content || !app_.dispatcher) throw std::runtime_error("the application has no content or commands");

  const std::string renderer = gl_renderer.get();
  const std::string presentation = choose_frame_presentation(renderer);
  if (app_.on_platform_log) {
    app_.on_platform_log(3, "lumifa_app_lib::shell", "GL renderer: " + (renderer.empty() ? "none" : renderer));
    app_.on_platform_log(3, "lumifa_app_lib::shell", presentation);
  }

  // Website data (localStorage) persists only with explicit folders under the user's data dir.
  const auto data_dir = user_data_dir(app_.identifier);
  const auto cache_dir = std::filesystem::path(g_get_user_cache_dir()) / app_.identifier;
  auto data_manager = Ref<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
      "base-data-directory", (data_dir / "webdata").c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  // A runaway page's web process is stopped (and the page reloaded) long before the machine
  // swaps; an ordinary page needs a few hundred MB. The engine frees caches past half the limit,
  // more past three quarters, and ends the process at the limit, measured every second (the
  // engine's default is to measure every 30 s and never to end the process).
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMB);
  // Set from the top down: each threshold must stay below the one above it at every step.
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_strict_threshold(memory, 0.75);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.5);
  webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
  context_ = Ref<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(g_object_new(
      WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(), "memory-pressure-settings", memory, nullptr)));
  webkit_memory_pressure_settings_free(memory);
  register_content_scheme(context_.get(), *app_.content);
  handle_downloads(
      context_.get(), [this] { return window_ ? GTK_WINDOW(window_) : nullptr; },
      [this](const Json& outcome) { emit(kDownloadEvent, outcome); });
  if (app_.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  auto scripts = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // Only a top document of the application's own origin gets the bridge (not about:srcdoc, say):
  // its page half in the page's world, its host half, with the token and the only message
  // handler, in a world of its own.
  const std::string origin_pattern = std::string(kOrigin) + "/*";
  const gchar* const allowed[] = {origin_pattern.c_str(), nullptr};
  const std::string page_half = std::string(kBridgeJs) + "();\n";
  const std::string host_half = std::string(kBridgeWorldJs) + "(\"" + token_ + "\");\n";
  for (WebKitUserScript* script :
       {webkit_user_script_new(page_half.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                               allowed, nullptr),
        webkit_user_script_new_for_world(host_half.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, allowed, nullptr)}) {
    webkit_user_content_manager_add_script(scripts.get(), script);
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(scripts.get(), kHandlerName, kBridgeWorld);
  g_signal_connect(scripts.get(), "script-message-with-reply-received::lumifa", G_CALLBACK(on_message), this);

  register_window_operations(*app_.dispatcher);

  auto settings = Ref<WebKitSettings>::adopt(new_view_settings());

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       scripts.get(), "settings", settings.get(), "is-controlled-by-automation",
                                       app_.automation ? TRUE : FALSE, nullptr));
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, app_.window.title.c_str());
  gtk_window_set_default_size(window, app_.window.width, app_.window.height);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, TRUE);
  const auto icon = app_.content->find("/lumifa.svg");
  set_app_icon(window, app_.identifier.c_str(), icon ? std::string_view(*icon) : std::string_view());
  add_with_resize_borders(window, GTK_WIDGET(view_));
  use_window_input_method(view_, window);
  leave_fullscreen_on_escape(view_);
  gtk_widget_show(GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  // The desktop may pin or unpin the window too (a window-manager shortcut): follow its state.
  watch_keep_above(window, [this](bool above) {
    always_on_top_ = above;
    emit("shell://always-on-top-changed", Json{{"value", above}});
  });
  recovery_ = std::make_unique<PageRecovery>(window_, view_, [this](std::string_view message) {
    if (app_.on_platform_log) app_.on_platform_log(2, "lumifa_app_lib::shell", message);
  });

  const std::string uri = std::string(kOrigin) + "/" + app_.window.document;
  webkit_web_view_load_uri(view_, uri.c_str());
}

GtkShell::~GtkShell() {
  // Work under way (an export being written) ends before the process does: open save dialogs are
  // cancelled, and the main context keeps serving the workers until none is left.
  closing_ = true;
  for (GtkWidget* dialog : std::vector(open_dialogs_.begin(), open_dialogs_.end()))
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  while (!pool_.idle()) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  recovery_.reset();
  if (window_) gtk_widget_destroy(window_);
}

int GtkShell::run() {
  if (window_) gtk_main();
  return 0;
}

void GtkShell::show_window(std::string_view label) {
  if (!window_ || label != app_.window.label) return;
  // With a fresh X server time the window manager raises and focuses the window even when the
  // request comes from another start of the app rather than from a click in this one.
  GdkWindow* native = gtk_widget_get_window(window_);
  const guint32 time = native && GDK_IS_X11_WINDOW(native) ? gdk_x11_get_server_time(native) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(GTK_WINDOW(window_), time);
}

void GtkShell::emit(std::string_view event, const Json& payload) {
  std::string script = "window.__SHELL_INTERNALS__&&window.__SHELL_INTERNALS__.__dispatch(" +
                       Json(std::string(event)).dump(-1, ' ', true) + "," +
                       payload.dump(-1, ' ', true, Json::error_handler_t::replace) + ")";
  on_main_thread([this, script = std::move(script)] {
    if (view_) webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

std::optional<std::filesystem::path> GtkShell::save_dialog(const SaveDialogRequest& request) {
  return run_dialog([&request](GtkWindow* parent, std::function<void(SaveChoice)> done) {
    return open_save_dialog(parent, request, std::move(done));
  });
}

std::optional<std::filesystem::path> GtkShell::open_dialog(const OpenDialogRequest& request) {
  return run_dialog([&request](GtkWindow* parent, std::function<void(SaveChoice)> done) {
    return open_open_dialog(parent, request, std::move(done));
  });
}

std::optional<std::filesystem::path> GtkShell::run_dialog(const OpenChooser& open) {
  std::promise<SaveChoice> chosen;
  on_main_thread([this, &open, &chosen] {
    if (closing_) return chosen.set_value({});
    GtkWidget* dialog = open(window_ ? GTK_WINDOW(window_) : nullptr, [&chosen](SaveChoice choice) { chosen.set_value(std::move(choice)); });
    open_dialogs_.insert(dialog);
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* d, gpointer self) { static_cast<GtkShell*>(self)->open_dialogs_.erase(d); }),
                     this);
  });
  SaveChoice choice = chosen.get_future().get();
  if (!choice.error.empty()) throw std::runtime_error(choice.error);
  return choice.path;
}

// The shell's own operations on its window; the page reaches them as "shell:" commands.
struct WindowOperation {
  const char* name;
  Json (*act)(GtkShell& shell, GtkWindow* window, const ipc::Args& args);
};

const WindowOperation kWindowOperations[] = {
    {"shell:window.minimize", [](GtkShell&, GtkWindow* w, const ipc::Args&) { gtk_window_iconify(w); return Json(); }},
    {"shell:window.toggle_maximize",
     [](GtkShell&, GtkWindow* w, const ipc::Args&) {
       gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
       return Json();
     }},
    {"shell:window.is_maximized",
     [](GtkShell&, GtkWindow* w, const ipc::Args&) { return Json(gtk_window_is_maximized(w) == TRUE); }},
    {"shell:window.is_always_on_top", [](GtkShell& shell, GtkWindow*, const ipc::Args&) { return Json(shell.always_on_top()); }},
    {"shell:window.set_always_on_top",
     [](GtkShell& shell, GtkWindow* w, const ipc::Args& args) {
       const bool above = args.boolean("value");
       gtk_window_set_keep_above(w, above);
       shell.set_always_on_top_flag(above);
       return Json();
     }},
    {"shell:window.set_focus", [](GtkShell&, GtkWindow* w, const ipc::Args&) { gtk_window_present(w); return Json(); }},
    {"shell:window.start_dragging", [](GtkShell& shell, GtkWindow* w, const ipc::Args&) { shell.start_move(w); return Json(); }},
    {"shell:window.destroy",
     [](GtkShell&, GtkWindow* w, const ipc::Args&) {
       // Destroy after the reply has gone out, not inside the view's own callback.
       GtkWidget* widget = GTK_WIDGET(w);
       when_idle([widget] { gtk_widget_destroy(widget); });
       return Json();
     }},
};

void GtkShell::register_window_operations(ipc::Dispatcher& dispatcher) {
  for (const auto& op : kWindowOperations) {
    dispatcher.add(op.name, {ipc::Runs::main_thread, [this, act = op.act](const ipc::Args& args) -> Json {
                               if (!window_) throw ipc::CommandError{"the window is gone"};
                               return act(*this, GTK_WINDOW(window_), args);
                             }});
  }
}

void GtkShell::start_move(GtkWindow* window) {
  // A press already released (a quick click) must not start a move that would then follow the
  // pointer until the next click.
  if (!press_.held) return;
  // WebKit may hold a pointer grab taken after the press; GDK releases grabs with the press's
  // timestamp, which the X server ignores for a newer grab, and the window manager could then
  // not take the pointer. Release it now, then hand the press to the window manager.
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(window))));
  gtk_window_begin_move_drag(window, static_cast<gint>(press_.button), press_.x_root, press_.y_root, press_.time);
}

gboolean GtkShell::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<GtkShell*>(self)->handle_message(value, reply);
  return TRUE;
}

void GtkShell::handle_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  JSCContext* context = jsc_value_get_context(message);
  std::string refusal_text;
  // Only the application's own top document holds the bridge; anything else posting is refused.
  std::optional<Request> request = is_app_origin(webkit_web_view_get_uri(view_)) ? read_request(message, token_, refusal_text)
                                                                                  : std::nullopt;
  if (refusal_text.empty()) refusal_text = "request refused";
  if (!request) {
    // Not from the top frame's bridge, or not a request the channel takes: nothing runs.
    send_reply(reply, context, {false, refusal_text});
    return;
  }
  const std::string& name = request->cmd;
  ipc::Outcome refusal;
  const ipc::Command* command = app_.dispatcher->lookup(app_.window.label, name, refusal);
  if (!command) {
    send_reply(reply, context, refusal);
    return;
  }
  if (command->runs == ipc::Runs::main_thread) {
    send_reply(reply, context, ipc::Dispatcher::run(*command, name, std::move(request->args)));
    return;
  }
  if (ipc::Outcome refused = ipc::Dispatcher::admit(*command); !refused.ok) {
    send_reply(reply, context, refused);
    return;
  }
  // The reply and its JavaScript context stay alive until the worker's answer is back.
  webkit_script_message_reply_ref(reply);
  g_object_ref(context);
  pool_.post([this, command, request = std::move(*request), reply, context]() mutable {
    ipc::Outcome outcome = ipc::Dispatcher::run(*command, request.cmd, std::move(request.args));
    on_main_thread([this, reply, context, outcome = std::move(outcome)] {
      if (!closing_) send_reply(reply, context, outcome);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  });
}

void GtkShell::send_reply(WebKitScriptMessageReply* reply, JSCContext* context, const ipc::Outcome& outcome) {
  const Json envelope = outcome.ok ? Json{{"ok", true}, {"value", outcome.value}} : Json{{"ok", false}, {"error", outcome.value}};
  const std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
  JSCValue* value = jsc_value_new_from_json(context, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

void GtkShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // Only the application's origin may be the top document: a page that navigates itself to
  // about:blank or about:srcdoc (which the policy lets frames load) would take the window's own
  // controls with it. Such a document is replaced by the catalogue at once.
  if (!is_app_origin(webkit_web_view_get_uri(view))) {
    if (event == WEBKIT_LOAD_COMMITTED) {
      const std::string home = std::string(kOrigin) + "/" + shell->app_.window.document;
      webkit_web_view_load_uri(view, home.c_str());
    }
    return;
  }
  if (event == WEBKIT_LOAD_FINISHED && shell->app_.on_page_loaded) shell->app_.on_page_loaded(*shell, shell->app_.window.label);
}

gboolean GtkShell::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  CloseRequest request{shell->app_.window.label};
  if (shell->app_.on_close_requested) shell->app_.on_close_requested(*shell, request);
  // A page that no longer answers cannot close the window itself: the user is asked instead.
  if (request.cancel) shell->recovery_->close_requested();
  return request.cancel ? TRUE : FALSE;
}

void GtkShell::on_destroy(GtkWidget*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  shell->window_ = nullptr;
  shell->view_ = nullptr;
  gtk_main_quit();
}

gboolean GtkShell::on_button(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto& press = static_cast<GtkShell*>(self)->press_;
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (event->type == GDK_BUTTON_RELEASE) {
    press.held = false;
  } else {
    press = {event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time, true};
  }
  return FALSE;  // the page still gets every press
}

gboolean GtkShell::on_configure(GtkWidget*, GdkEvent* event, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (event->configure.width != shell->width_ || event->configure.height != shell->height_) {
    shell->width_ = event->configure.width;
    shell->height_ = event->configure.height;
    shell->on_resized();
  }
  return FALSE;
}

gboolean GtkShell::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) static_cast<GtkShell*>(self)->on_resized();
  return FALSE;
}

void GtkShell::on_resized() { emit("shell://resized", Json{{"width", width_}, {"height", height_}}); }

gboolean GtkShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
  return static_cast<GtkShell*>(self)->decide_policy(decision, type);
}

// Keeps every page on the application's origin: links that leave it go to the system's
// default handler (new-window or Ctrl/Shift clicks on web and mail links) or nowhere. Data a page
// made itself (blob: and data: links) is never shown as a page but saved as a download.
bool GtkShell::decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (is_page_data(uri)) {
    webkit_policy_decision_download(decision);
    return true;
  }
  const std::string_view target = uri ? uri : "";
  const bool inside = is_app_origin(uri) || target == "about:blank" || target == "about:srcdoc";
  if (inside && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
    return true;
  }
  webkit_policy_decision_ignore(decision);
  if (!inside && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    const bool primary = webkit_navigation_action_get_mouse_button(action) == GDK_BUTTON_PRIMARY;
    const bool plain = !(modifiers & (GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK));
    const bool leaves = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK));
    const char* scheme = g_uri_peek_scheme(uri);  // interned, not to be freed
    const std::string_view s = scheme ? scheme : "";
    const bool external = s == "http" || s == "https" || s == "mailto" || s == "tel";
    if (primary && plain && leaves && external) g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
  }
  return true;
}

gboolean GtkShell::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) {
  // Only text fields keep their menu (copy and paste); pages get no reload or navigation items.
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}

// A page whose web process died would stay blank: log it and load the page again. A full home disk
// is a known cause — the GPU driver's memory-mapped shader cache faults the web process when the
// disk cannot grow the file — so the new process runs without that disk cache.
void GtkShell::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                    : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? "was ended by the application"
                                                                      : "crashed";
  if (shell->app_.on_platform_log)
    shell->app_.on_platform_log(2, "lumifa_app_lib::shell", std::string("the web process ") + why + "; reloading the page");
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
  shell->recovery_->web_process_died();
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->app_.name.c_str());
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                     return static_cast<GtkShell*>(data)->view_;
                   }),
                   shell);
}

}  // namespace
}  // namespace gtk

std::unique_ptr<Shell> create_shell(AppDescription app) { return std::make_unique<gtk::GtkShell>(std::move(app)); }

std::filesystem::path user_data_dir(std::string_view identifier) {
  return std::filesystem::path(g_get_user_data_dir()) / std::string(identifier);
}

std::vector<std::string> window_operation_names() {
  std::vector<std::string> names;
  for (const auto& op : gtk::kWindowOperations) names.emplace_back(op.name);
  return names;
}

}  // namespace lumifa::shell
