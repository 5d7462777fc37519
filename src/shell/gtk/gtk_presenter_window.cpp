/*
 * Runs a second top-level window whose web view shares the main view's web context and command
 * channel. The constructor connects the message transport and the navigation rules before it loads
 * the page, and publishes the view through a slot the caller owns. The window ends either through
 * the destructor or through GTK's destroy signal; a null window_ tells the two apart, so on_gone_
 * runs only for the second.
 */
#include "shell/gtk/gtk_presenter_window.hpp"

#include <utility>

#include "shell/gtk/glib_util.hpp"
#include "shell/gtk/gtk_message_transport.hpp"
#include "shell/gtk/gtk_navigation.hpp"
#include "shell/gtk/web_settings.hpp"
#include "shell/navigation.hpp"
#include "shell/shell.hpp"

namespace lumifa::shell::gtk {

namespace {
constexpr const char* kTitle = "Lumifa · 演讲者视图";
}

PresenterWindow::PresenterWindow(const PresenterViewSource& source, const GdkRectangle& area, WebKitWebView*& view_slot,
                                 std::function<void()> on_gone)
    : view_slot_(view_slot), on_gone_(std::move(on_gone)) {
  // A content manager of its own, with the same bridge and channel: the transport checks the
  // document of this view, not of the main one.
  auto scripts = Ref<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The view cannot exist yet, as it is built with this content manager; the transport therefore
  // gets the slot, which is filled before the page loads.
  connect_message_transport(scripts.get(), *source.channel, view_slot_, source.document);
  auto settings = Ref<WebKitSettings>::adopt(new_view_settings());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", source.context, "user-content-manager",
                                            scripts.get(), "settings", settings.get(), "is-controlled-by-automation",
                                            source.automation ? TRUE : FALSE, nullptr));
  keep_navigation_inside(view, source.document, nullptr);
  view_slot_ = view;

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, kTitle);
  // Three quarters of the area, centred: for 1920 by 1080 at x 1920, y 0 this gives 1440 by 810 at
  // (2160, 135).
  gtk_window_set_default_size(window, area.width * 3 / 4, area.height * 3 / 4);
  gtk_window_move(window, area.x + area.width / 8, area.y + area.height / 8);
  gtk_window_maximize(window);
  // The show keeps the focus (and with it a remote's keys) as it goes full screen.
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  gtk_widget_show_all(window_);

  const std::string uri = std::string(kOrigin) + "/" + source.document + std::string(kPresenterViewFragment);
  webkit_web_view_load_uri(view, uri.c_str());
}

PresenterWindow::~PresenterWindow() {
  if (!window_) return;
  // Cleared before the destroy, which emits the signal at once: on_destroy then returns without
  // calling on_gone_.
  GtkWidget* window = std::exchange(window_, nullptr);
  view_slot_ = nullptr;
  gtk_widget_destroy(window);
}

void PresenterWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* presenter = static_cast<PresenterWindow*>(self);
  if (!presenter->window_) return;  // the destructor's own destroy
  // Cleared before the callback, which thus finds the slot empty; a later destructor has nothing
  // left to destroy.
  presenter->window_ = nullptr;
  presenter->view_slot_ = nullptr;
  if (presenter->on_gone_) presenter->on_gone_();
}

}  // namespace lumifa::shell::gtk
