// The window shell on GTK 3 + WebKitGTK 4.1: the main window with its one web view, put together
// from the pieces in this folder. Every rule it follows (the command channel, navigation, the
// window operations, the page's scripts) lives in the portable core in src/shell/.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "lumifa_version.h"
#include "shell/command_channel.hpp"
#include "shell/gtk/glib_util.hpp"
#include "shell/gtk/gtk_dialogs.hpp"
#include "shell/gtk/gtk_downloads.hpp"
#include "shell/gtk/gtk_fullscreen_escape.hpp"
#include "shell/gtk/gtk_input_method.hpp"
#include "shell/gtk/gtk_message_transport.hpp"
#include "shell/gtk/gtk_navigation.hpp"
#include "shell/gtk/gtk_open_dialog.hpp"
#include "shell/gtk/gtk_platform_log.hpp"
#include "shell/gtk/gtk_presenter_window.hpp"
#include "shell/gtk/gtk_print_handout.hpp"
#include "shell/gtk/gtk_recovery.hpp"
#include "shell/gtk/gtk_save_dialog.hpp"
#include "shell/gtk/gtk_screens.hpp"
#include "shell/gtk/gtk_snapshot.hpp"
#include "shell/gtk/gtk_window_frame.hpp"
#include "shell/gtk/memory_watch.hpp"
#include "shell/gtk/scheme.hpp"
#include "shell/gtk/web_settings.hpp"
#include "shell/navigation.hpp"
#include "shell/page_scripts.hpp"
#include "shell/screens.hpp"
#include "shell/shell.hpp"
#include "shell/window_operations.hpp"

namespace lumifa::shell {
namespace gtk {
namespace {

using ipc::Json;

constexpr unsigned kWorkers = 2;
// How long the process waits, once its window is gone, for the work under way.
constexpr std::chrono::milliseconds kWorkAtExit{1500};

// The last primary press on the view, kept so that a page's request to move the window can
// hand the real button, root position and timestamp to the window manager.
struct Press {
  guint button = 0;
  gint x_root = 0, y_root = 0;
  guint32 time = 0;
  bool held = false;
};

class GtkShell final : public Shell, private WindowControl {
 public:
  explicit GtkShell(AppDescription app);
  ~GtkShell() override;

  int run() override;
  void show_window(std::string_view label) override;
  void emit(std::string_view event, const Json& payload) override;
  std::optional<std::filesystem::path> save_dialog(const SaveDialogRequest& request) override {
    return dialogs_.run([&request](GtkWindow* parent, std::function<void(SaveChoice)> done) {
      return open_save_dialog(parent, request, std::move(done));
    });
  }
  std::optional<std::filesystem::path> open_dialog(const OpenDialogRequest& request) override {
    return dialogs_.run([&request](GtkWindow* parent, std::function<void(SaveChoice)> done) {
      return open_open_dialog(parent, request, std::move(done));
    });
  }
  Snapshot snapshot_png(const CssRect& rect) override {
    return gtk::snapshot_png([this] { return view_; }, rect);
  }
  void copy_png_to_clipboard(const std::string& png) override { gtk::copy_png_to_clipboard(png); }
  std::string handout_pdf(const Handout& handout) override { return gtk::handout_pdf(handout); }
  bool open_presenter_window(bool swap_screens) override;
  void close_presenter_window() override;

 private:
  // Where the main window was before a show with a presenter view moved it.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
  };
  void restore_placement();

  // The window operations (WindowControl), on the main thread while the window exists.
  GtkWindow* window() const { return GTK_WINDOW(window_); }
  void minimize() override { gtk_window_iconify(window()); }
  void toggle_maximize() override {
    gtk_window_is_maximized(window()) ? gtk_window_unmaximize(window()) : gtk_window_maximize(window());
  }
  bool is_maximized() override { return gtk_window_is_maximized(window()) == TRUE; }
  bool is_always_on_top() override { return always_on_top_; }
  void set_always_on_top(bool above) override {
    gtk_window_set_keep_above(window(), above);
    always_on_top_ = above;
  }
  void set_focus() override { gtk_window_present(window()); }
  void start_dragging() override;
  void destroy() override {
    // Destroy after the reply has gone out, not inside the view's own callback.
    GtkWidget* widget = window_;
    when_idle([widget] { gtk_widget_destroy(widget); });
  }

  void on_resized() { emit("shell://resized", Json{{"width", width_}, {"height", height_}}); }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_button(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEvent* event, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

  void log(int severity, std::string_view message) const {
    if (app_.on_platform_log) app_.on_platform_log(severity, "lumifa_app_lib::shell", message);
  }

  AppDescription app_;
  CommandChannel channel_;
  DialogRunner dialogs_{[this] { return window_ ? GTK_WINDOW(window_) : nullptr; }};
  Ref<WebKitWebContext> context_;
  GtkWidget* window_ = nullptr;  // owned by GTK once shown; null after destroy
  WebKitWebView* view_ = nullptr;
  bool always_on_top_ = false;
  int width_ = 0, height_ = 0;
  Press press_;
  std::unique_ptr<PageRecovery> recovery_;
  std::unique_ptr<PageMemoryWatch> memory_watch_;
  WebKitWebView* presenter_view_ = nullptr;  // the presenter window's view while it exists
  std::unique_ptr<PresenterWindow> presenter_;
  std::optional<Placement> placement_;  // set while a show with a presenter view has moved the window
  bool fullscreen_ = false;
};

ipc::Dispatcher& dispatcher_of(const AppDescription& app) {
  if (!app.content || !app.dispatcher) throw std::runtime_error("the application has no content or commands");
  return *app.dispatcher;
}

GtkShell::GtkShell(AppDescription app)
    : app_(std::move(app)),
      channel_(dispatcher_of(app_), app_.window.label, on_main_thread, kWorkers,
               [this](std::string_view message) { log(2, message); }) {
  auto gl_renderer = probe_gl_renderer();
  if (app_.on_platform_log) forward_platform_log(&app_.on_platform_log);
  use_chinese_messages();
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open a display (is DISPLAY set?)");

  const std::string renderer = gl_renderer.get();
  log(3, "GL renderer: " + (renderer.empty() ? "none" : renderer));
  log(3, choose_frame_presentation(renderer));

  context_ = Ref<WebKitWebContext>::adopt(new_web_context(
      user_data_dir(app_.identifier) / "webdata", std::filesystem::path(g_get_user_cache_dir()) / app_.identifier));
  register_content_scheme(context_.get(), *app_.content);
  handle_downloads(
      context_.get(), [this] { return window_ ? GTK_WINDOW(window_) : nullptr; },
      [this](const Json& outcome) { emit(kDownloadEvent, outcome); });
  if (app_.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  auto scripts = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  connect_message_transport(scripts.get(), channel_, view_, app_.window.document);
  register_window_operations(*app_.dispatcher, [this]() -> WindowControl* { return window_ ? this : nullptr; });

  auto settings = Ref<WebKitSettings>::adopt(new_view_settings());
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                                       scripts.get(), "settings", settings.get(), "is-controlled-by-automation",
                                       app_.automation ? TRUE : FALSE, nullptr));
  keep_navigation_inside(view_, app_.window.document, [this] {
    if (app_.on_page_loaded) app_.on_page_loaded(*this, app_.window.label);
  });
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
  const PageRecovery::Log warn = [this](std::string_view message) { log(2, message); };
  recovery_ = std::make_unique<PageRecovery>(window_, view_, warn);
  memory_watch_ = std::make_unique<PageMemoryWatch>(view_, *recovery_, kWebProcessMemoryLimitMB, warn);

  const std::string uri = std::string(kOrigin) + "/" + app_.window.document;
  webkit_web_view_load_uri(view_, uri.c_str());
}

GtkShell::~GtkShell() {
  // Work under way (an export being written) ends before the process does: open dialogs are
  // cancelled, and the main context keeps serving the workers until none is left, for a while. A
  // task that never ends (a read that blocks) must not keep the process alive without its window:
  // past that, the process ends without it (saves go through a temporary file and a rename, so a
  // write cut short leaves the old file).
  dialogs_.cancel_all();
  if (!channel_.close([] { g_main_context_iteration(nullptr, FALSE); }, kWorkAtExit)) {
    log(2, "a task still runs after the window closed; ending without it");
    std::fflush(nullptr);
    std::_Exit(0);
  }
  memory_watch_.reset();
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
  on_main_thread([this, script = event_script(event, payload)] {
    for (WebKitWebView* view : {view_, presenter_view_})
      if (view)
        webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
}

bool GtkShell::open_presenter_window(bool swap_screens) {
  if (!window_) return false;
  if (presenter_) return true;
  const std::vector<ScreenRect> screens = desktop_screens(gtk_widget_get_display(window_));
  const std::size_t own_index = screen_of(screens, window_rect(window_));
  const auto roles = choose_screens(screens, own_index, swap_screens);
  if (!roles) return false;

  Placement placement;
  gtk_window_get_position(window(), &placement.x, &placement.y);
  gtk_window_get_size(window(), &placement.width, &placement.height);
  placement.maximized = gtk_window_is_maximized(window()) == TRUE;
  if (!placement_) placement_ = placement;
  // The page goes full screen next: on the screen the window is on by then.
  if (placement.maximized) gtk_window_unmaximize(window());
  const ScreenRect& show = screens[roles->projector];
  gtk_window_move(window(), show.x, show.y);

  const ScreenRect& teacher = screens[roles->presenter];
  presenter_ = std::make_unique<PresenterWindow>(
      PresenterViewSource{context_.get(), &channel_, app_.window.document, app_.automation},
      GdkRectangle{teacher.x, teacher.y, teacher.width, teacher.height}, presenter_view_, [this] {
        when_idle([this, gone = presenter_.get()] {
          if (presenter_.get() == gone) presenter_.reset();
        });
      });
  log(3, "presenter view on screen " + std::to_string(roles->presenter + 1) + ", the show on screen " +
             std::to_string(roles->projector + 1));
  return true;
}

void GtkShell::close_presenter_window() {
  presenter_.reset();
  // A full-screen window ignores moves: it goes back once it has left full screen.
  if (!fullscreen_) restore_placement();
}

void GtkShell::restore_placement() {
  if (!placement_ || !window_ || presenter_) return;
  const Placement placement = *std::exchange(placement_, std::nullopt);
  gtk_window_move(window(), placement.x, placement.y);
  gtk_window_resize(window(), placement.width, placement.height);
  if (placement.maximized) gtk_window_maximize(window());
}

void GtkShell::start_dragging() {
  // A press already released (a quick click) must not start a move that would then follow the
  // pointer until the next click.
  if (!press_.held) return;
  // WebKit may hold a pointer grab taken after the press; GDK releases grabs with the press's
  // timestamp, which the X server ignores for a newer grab, and the window manager could then
  // not take the pointer. Release it now, then hand the press to the window manager.
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(window_)));
  gtk_window_begin_move_drag(window(), static_cast<gint>(press_.button), press_.x_root, press_.y_root, press_.time);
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
  shell->presenter_.reset();  // never outlives the main window
  shell->window_ = nullptr;
  shell->view_ = nullptr;
  if (shell->app_.on_windows_gone) shell->app_.on_windows_gone();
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
  auto* shell = static_cast<GtkShell*>(self);
  if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) shell->on_resized();
  if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
    shell->fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (!shell->fullscreen_) shell->restore_placement();
  }
  return FALSE;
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
  shell->log(2, std::string("the web process ") + why + "; reloading the page");
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  g_setenv("MESA_SHADER_CACHE_DISABLE", "true", TRUE);
  shell->recovery_->web_process_died();
}

void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->app_.name.c_str());
  webkit_application_info_set_version(info, LUMIFA_VERSION_MAJOR, LUMIFA_VERSION_MINOR, LUMIFA_VERSION_PATCH);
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

}  // namespace lumifa::shell
