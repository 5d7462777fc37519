/*
 * Ties the view's signals to the shared navigation rule. Each navigation or new-window request is
 * turned into a plain NavigationRequest, and the verdict of decide_navigation is carried out on
 * WebKit's decision object. Separately, load events check which document actually became the top
 * one and load the catalogue again if it is a wrong one.
 */
#include "shell/gtk/gtk_navigation.hpp"

#include <gtk/gtk.h>

#include "shell/navigation.hpp"

namespace lumifa::shell::gtk {
namespace {

struct Home {
  std::string document;
  std::function<void()> loaded;
};

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Responses are the view's own business: it shows what it can and saves the rest.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  // The cast holds because responses have already returned: both remaining decision types are
  // navigation policy decisions.
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const guint modifiers = webkit_navigation_action_get_modifiers(action);
  const NavigationRequest request{
      .uri = uri ? uri : "",
      .new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
      .link_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
      .primary_button = webkit_navigation_action_get_mouse_button(action) == GDK_BUTTON_PRIMARY,
      .ctrl_or_shift = (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0,
      .alt_meta_or_super = (modifiers & (GDK_MOD1_MASK | GDK_META_MASK | GDK_SUPER_MASK)) != 0,
  };
  switch (decide_navigation(request)) {
    case NavigationVerdict::allow: webkit_policy_decision_use(decision); break;
    case NavigationVerdict::download: webkit_policy_decision_download(decision); break;
    case NavigationVerdict::refuse: webkit_policy_decision_ignore(decision); break;
    case NavigationVerdict::open_outside:
      // The view drops the navigation and the desktop's default application opens the address
      // instead.
      webkit_policy_decision_ignore(decision);
      g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
      break;
  }
  // TRUE tells WebKit the decision has been made, so its default handling does not run.
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  const auto& home = *static_cast<const Home*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  if (!may_be_top_document(uri ? uri : "", home.document)) {
    // Acts on the commit alone, so one foreign document starts one reload; its other events just
    // return, and its finish never reaches `loaded`.
    if (event == WEBKIT_LOAD_COMMITTED) {
      const std::string catalogue = std::string(kOrigin) + "/" + home.document;
      webkit_web_view_load_uri(view, catalogue.c_str());
    }
    return;
  }
  if (event == WEBKIT_LOAD_FINISHED && home.loaded) home.loaded();
}

}  // namespace

void keep_navigation_inside(WebKitWebView* view, std::string document, std::function<void()> loaded) {
  auto* home = new Home{std::move(document), std::move(loaded)};
  // Tied to the view's lifetime, so the pointer given to load-changed stays valid while the view
  // can emit it.
  g_object_set_data_full(G_OBJECT(view), "lumifa-home", home, [](gpointer h) { delete static_cast<Home*>(h); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), home);
  // Returning null for "create" means no new view is made, even when a new-window request was
  // allowed.
  g_signal_connect(view, "create",
                   G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer) -> GtkWidget* { return nullptr; }),
                   nullptr);
}

}  // namespace lumifa::shell::gtk
