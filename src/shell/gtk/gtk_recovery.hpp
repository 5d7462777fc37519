// Keeps the window in the user's hands when its page goes wrong: a page whose web process died
// is reloaded after a growing pause, and after several deaths in a minute the user is asked; a
// system close request ends the app, after asking, once the page no longer answers.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

namespace lumifa::shell::gtk {

/// WebKit ends the whole process (a fatal GLib error from "readPIDFromPeer") when a new web
/// process dies before it has reported its pid, as when it is killed at once. Called with that
/// record, this starts the program again in this process (same executable, arguments and
/// environment), so the user gets the window back instead of losing it; saves are atomic, so a
/// write cut short leaves the old file. Returns only when it gives up: after three such restarts
/// within a minute, or when the program cannot be started again.
void restart_after_failed_launch(const std::function<void(std::string_view)>& log);

class PageRecovery {
 public:
  using Log = std::function<void(std::string_view message)>;

  /// Crashes within kCrashWindow after which the page is no longer reloaded without asking.
  static constexpr int kMaxCrashes = 3;
  static constexpr std::chrono::seconds kCrashWindow{60};
  /// How long a page may take to answer before a close request counts it as hung.
  static constexpr std::chrono::seconds kAnswerTime{3};

  PageRecovery(GtkWidget* window, WebKitWebView* view, Log log);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  /// The web process ended on its own: reload after 0.25 s, 0.5 s, 1 s, …, or ask
  /// ("页面多次崩溃": 重新加载 / 退出) once kMaxCrashes fell within kCrashWindow.
  void web_process_died();

  /// A system close request the page is told about: when the page does not answer within
  /// kAnswerTime (or WebKit already reports it unresponsive), asks "页面无响应": 退出 / 等待.
  void close_requested();

 private:
  void reload_later();
  void ask_hung();
  void ask(const char* title, const char* detail, const char* stay_label, std::function<void()> stay);
  void quit();

  GtkWidget* window_;
  WebKitWebView* view_;
  Log log_;
  std::deque<std::chrono::steady_clock::time_point> crashes_;
  GtkWidget* question_ = nullptr;           // the open question, if any
  guint reload_source_ = 0, answer_source_ = 0;
  std::shared_ptr<PageRecovery*> self_;     // lets late callbacks see that this object is gone
};

}  // namespace lumifa::shell::gtk
