/*
 * Recovers from a dead or silent web process by restarting the program, reloading the page or
 * asking the user. Each death is added to a list of recent times, whose length picks between a
 * delayed reload and a question. A close request sends the page a tiny script and asks only when
 * no answer beats a timer. Both paths share one question dialog, and a request to ask while it is
 * open is dropped. A timer id of 0 means that timer is not pending.
 */
#include "shell/gtk/gtk_recovery.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace lumifa::shell::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// Holds a weak reference to the recovery object for a callback that may outlive it.
struct Late {
  // Only the recovery object holds the shared pointer, and that pointer owns just a slot with its
  // address. Once the object is destroyed lock() fails and get() returns null.
  std::weak_ptr<PageRecovery*> self;
  PageRecovery* get() const {
    const auto alive = self.lock();
    return alive ? *alive : nullptr;
  }
};

}  // namespace

void restart_after_failed_launch(const std::function<void(std::string_view)>& log) {
  // "<restarts> <unix time of the first>", carried from one start to the next in the environment.
  constexpr const char* kRestarts = "LUMIFA_LAUNCH_RESTARTS";
  const long now = static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  long count = 0, first = now;
  // A missing or malformed value, or one older than a minute, starts a new count. With "2 1000", a
  // failure at 1030 stores "3 1000" and restarts; one at 1040 gives up, while one at 1061 counts
  // from 0 again.
  if (const char* value = std::getenv(kRestarts); !value || std::sscanf(value, "%ld %ld", &count, &first) != 2 || now - first > 60) {
    count = 0;
    first = now;
  }
  if (count >= 3) {
    log("a new web process died at its start again; not starting Lumifa a fourth time within a minute");
    return;
  }
  // Plain libc: GLib would log from here (about threads), and a log call inside the fatal record's
  // own handling ends the process.
  setenv(kRestarts, (std::to_string(count + 1) + " " + std::to_string(first)).c_str(), 1);

  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<char*> argv;
  // The kernel ends each argument with a NUL, so "app", "-x" start at 0 and 4 and the loop stops
  // at 7. An empty argument advances by one and is kept. The pointers lead into line, which must
  // stay unchanged until execv.
  for (std::size_t at = 0; at < line.size(); at += std::strlen(line.c_str() + at) + 1) argv.push_back(const_cast<char*>(line.c_str() + at));
  argv.push_back(nullptr);
  log("a new web process died before it had started; starting Lumifa again");
  execv("/proc/self/exe", argv.data());
  // execv returns only on failure, so here the old program is still running.
  log(std::string("cannot start Lumifa again: ") + std::strerror(errno));
}

PageRecovery::PageRecovery(GtkWidget* window, WebKitWebView* view, Log log)
    : window_(window), view_(view), log_(std::move(log)), self_(std::make_shared<PageRecovery*>(this)) {}

PageRecovery::~PageRecovery() {
  // Both timers carry a bare this pointer and must not fire after destruction. The script callback
  // needs no cancelling, as it looks through self_.
  if (reload_source_) g_source_remove(reload_source_);
  if (answer_source_) g_source_remove(answer_source_);
  if (question_) gtk_widget_destroy(question_);
}

void PageRecovery::web_process_died() {
  const auto now = Clock::now();
  crashes_.push_back(now);
  while (!crashes_.empty() && now - crashes_.front() > kCrashWindow) crashes_.pop_front();
  // Deaths at 0, 20 and 50 s reach the limit and ask. Deaths at 0, 20 and 70 s leave two in the
  // window, so the page is reloaded.
  if (static_cast<int>(crashes_.size()) < kMaxCrashes) {
    reload_later();
    return;
  }
  log_("the page crashed " + std::to_string(crashes_.size()) + " times within a minute; asking before reloading it");
  ask("页面多次崩溃", "页面在一分钟内多次崩溃。可以重新加载页面，或退出 Lumifa。", "重新加载", [this] {
    // Forgetting the old deaths gives the reloaded page a full new allowance; otherwise its next
    // death could ask again at once.
    crashes_.clear();
    webkit_web_view_reload(view_);
  });
}

void PageRecovery::reload_later() {
  if (reload_source_) return;
  // The caller has just recorded a death, so the shift is never negative: one death waits 250 ms,
  // two wait 500 ms.
  const auto pause = std::chrono::milliseconds(250) * (1 << (crashes_.size() - 1));
  reload_source_ = g_timeout_add(static_cast<guint>(pause.count()), +[](gpointer data) -> gboolean {
    auto* self = static_cast<PageRecovery*>(data);
    // GLib drops the source on return, so the id is cleared first; a stale one would block later
    // reloads and be removed again by the destructor.
    self->reload_source_ = 0;
    webkit_web_view_reload(self->view_);
    return G_SOURCE_REMOVE;
  }, this);
}

void PageRecovery::close_requested() {
  if (question_) {
    gtk_window_present(GTK_WINDOW(question_));
    return;
  }
  if (!webkit_web_view_get_is_web_process_responsive(view_)) {
    ask_hung();
    return;
  }
  if (answer_source_) return;  // already waiting for an answer
  // Ask the page for a trivial answer; if none comes in time, it is hung.
  answer_source_ = g_timeout_add_seconds(static_cast<guint>(kAnswerTime.count()), +[](gpointer data) -> gboolean {
    auto* self = static_cast<PageRecovery*>(data);
    self->answer_source_ = 0;
    self->ask_hung();
    return G_SOURCE_REMOVE;
  }, this);
  webkit_web_view_evaluate_javascript(view_, "0", -1, nullptr, nullptr, nullptr, +[](GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Late> late(static_cast<Late*>(data));
    if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr)) g_object_unref(value);
    // A script error counts as an answer too, since only the callback's arrival matters. After the
    // timer has fired the id is 0, and a late answer leaves the question open.
    if (PageRecovery* self = late->get(); self && self->answer_source_) {
      g_source_remove(self->answer_source_);
      self->answer_source_ = 0;
    }
  }, new Late{self_});
}

void PageRecovery::ask_hung() {
  log_("the page does not answer; asking whether to quit");
  ask("页面无响应", "页面已停止响应。可以退出 Lumifa，或等待页面恢复。", "等待", [] {});
}

void PageRecovery::ask(const char* title, const char* detail, const char* stay_label, std::function<void()> stay) {
  if (question_) return;
  question_ = gtk_message_dialog_new(GTK_WINDOW(window_), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                     GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", title);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question_), "%s", detail);
  gtk_dialog_add_buttons(GTK_DIALOG(question_), stay_label, GTK_RESPONSE_CANCEL, "退出", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(question_), GTK_RESPONSE_CANCEL);
  auto* pending = new std::function<void(int)>([this, stay = std::move(stay)](int response) {
    question_ = nullptr;
    // Closing the dialog without a button also counts as staying; only the quit button ends the
    // app.
    if (response == GTK_RESPONSE_ACCEPT)
      quit();
    else
      stay();
  });
  g_signal_connect_data(question_, "response", G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
                          auto& act = *static_cast<std::function<void(int)>*>(data);
                          // The running signal keeps its closure alive, so act remains valid after
                          // the dialog is destroyed and is freed once the handler is done.
                          gtk_widget_destroy(GTK_WIDGET(dialog));
                          act(response);
                        }),
                        pending, +[](gpointer data, GClosure*) { delete static_cast<std::function<void(int)>*>(data); },
                        static_cast<GConnectFlags>(0));
  gtk_widget_show(question_);
}

// The shell's handler for a process ended through the API only logs, so this does not trigger a
// reload.
void PageRecovery::quit() {
  // End the page's process first: a hung script would otherwise keep it running after the window.
  webkit_web_view_terminate_web_process(view_);
  gtk_widget_destroy(window_);
}

}  // namespace lumifa::shell::gtk
