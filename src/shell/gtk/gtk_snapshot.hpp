// Pictures of the web view and the image clipboard, for the GTK backend.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/shell.hpp"

namespace lumifa::shell::gtk {

/// Snapshots the visible part of the view that `view` returns on the main thread (null when it is
/// gone) and crops `rect` out of it at the view's pixel density, as PNG. Call from a worker.
Snapshot snapshot_png(std::function<WebKitWebView*()> view, const CssRect& rect);

/// Puts a PNG on the CLIPBOARD selection as an image; GTK serves it (PNG and the other image
/// types it can write) while the process runs. Call from a worker.
void copy_png_to_clipboard(const std::string& png);

}  // namespace lumifa::shell::gtk
