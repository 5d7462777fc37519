// The process-wide settings GTK and WebKit take before the first window: where their log
// records go and which language their own texts speak.
#pragma once

#include <functional>
#include <string_view>

namespace lumifa::shell::gtk {

/// Receives a log record: severity 1 (error) to 5 (trace), domain and text.
using PlatformLog = std::function<void(int severity, std::string_view domain, std::string_view message)>;

/// Hands GLib's structured log records (GTK, GIO, WebKit) to `sink`, which must outlive the
/// process's use of GLib; what GLib's default writer would drop stays dropped.
void forward_platform_log(const PlatformLog* sink);

/// Makes the toolkit's own texts (dialog buttons, the file chooser) Chinese, whatever language
/// the session runs. Call before gtk_init.
void use_chinese_messages();

}  // namespace lumifa::shell::gtk
