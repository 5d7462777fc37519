// The navigation rule on WebKitGTK: the view's policy decisions and its top document follow
// shell/navigation.hpp.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace lumifa::shell::gtk {

/// Decides every navigation of `view` by decide_navigation, opens no new views, and puts the
/// catalogue (`document`) back whenever another document becomes the top one. `loaded` is called
/// each time the catalogue has finished loading.
void keep_navigation_inside(WebKitWebView* view, std::string document, std::function<void()> loaded);

}  // namespace lumifa::shell::gtk
