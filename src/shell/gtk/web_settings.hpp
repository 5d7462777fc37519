// The web engine's settings for the app's one view, and the GL renderer the machine has (logged
// at start-up: it tells a slow classroom PC's software rendering apart from its GPU).
#pragma once

#include <webkit2/webkit2.h>

#include <future>
#include <string>

namespace lumifa::shell::gtk {

/// Starts asking the system's OpenGL ES driver for its renderer's name, off the main thread
/// (it takes tens of milliseconds); "" when there is no GPU or no usable driver.
std::future<std::string> probe_gl_renderer();

/// Makes the settings object of the main view.
WebKitSettings* new_view_settings();

}  // namespace lumifa::shell::gtk
