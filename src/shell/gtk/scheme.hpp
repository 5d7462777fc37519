// Serves the content table under the application's own URI scheme.
#pragma once

#include <webkit2/webkit2.h>

#include "content/content.hpp"

namespace lumifa::shell::gtk {

inline constexpr const char* kScheme = "lumifa";  // of the origin, shell::kOrigin

/// Registers the scheme on the context: secure and CORS-enabled (never "local", which would make
/// frames cross-origin and taint canvases), answered from `table`.
void register_content_scheme(WebKitWebContext* context, const content::Table& table);

}  // namespace lumifa::shell::gtk
