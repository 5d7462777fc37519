// The web engine's settings for the app's one view: what the content needs switched on, and what
// a software-only machine is better off without.
#pragma once

#include <webkit2/webkit2.h>

#include <future>
#include <string>

namespace lumifa::shell::gtk {

/// Starts asking the system's OpenGL ES driver for its renderer's name, off the main thread
/// (it takes tens of milliseconds); "" when there is no GPU or no usable driver.
std::future<std::string> probe_gl_renderer();

/// Tells whether the engine should composite with GL on a machine whose GL renderer is named
/// `renderer` ("" for none): only where a GPU does the work, not a CPU rasteriser (llvmpipe,
/// softpipe, SwiftShader…).
bool composite_with_gl(const std::string& renderer);

/// Makes the settings object of the main view for a machine whose GL renderer is `renderer`.
WebKitSettings* new_view_settings(const std::string& renderer);

}  // namespace lumifa::shell::gtk
