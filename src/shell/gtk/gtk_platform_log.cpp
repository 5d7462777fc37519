#include "shell/gtk/gtk_platform_log.hpp"

#include <gtk/gtk.h>

#include <clocale>
#include <string>

#include "shell/gtk/gtk_recovery.hpp"

namespace lumifa::shell::gtk {
namespace {

GLogWriterOutput forward_log(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
  const auto& sink = *static_cast<const PlatformLog*>(data);
  std::string_view domain, message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    const auto* text = static_cast<const char*>(fields[i].value);
    if (!text || fields[i].length > 0) continue;  // only NUL-terminated strings
    if (key == "GLIB_DOMAIN") domain = text;
    if (key == "MESSAGE") message = text;
  }
  const std::string domain_text(domain);
  if (g_log_writer_default_would_drop(level, domain.empty() ? nullptr : domain_text.c_str()))
    return G_LOG_WRITER_HANDLED;
  const int severity = (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) ? 1
                       : (level & G_LOG_LEVEL_WARNING)                      ? 2
                       : (level & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) ? 3
                                                                            : 4;
  sink(severity, domain.empty() ? "glib" : domain, message);
  if ((level & G_LOG_LEVEL_ERROR) && message.starts_with("readPIDFromPeer"))
    restart_after_failed_launch([&sink](std::string_view text) { sink(2, "lumifa_app_lib::shell", text); });
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void forward_platform_log(const PlatformLog* sink) {
  g_log_set_writer_func(forward_log, const_cast<PlatformLog*>(sink), nullptr);
}

// Messages come from the zh_CN catalogues. Where the zh_CN locale is not installed, C.UTF-8 lets
// gettext still follow LANGUAGE (plain C ignores it). Translations are converted to the character
// set of LC_CTYPE, so that stays UTF-8.
void use_chinese_messages() {
  setlocale(LC_ALL, "");
  if (!g_get_charset(nullptr)) setlocale(LC_CTYPE, "C.UTF-8");
  if (!setlocale(LC_MESSAGES, "zh_CN.UTF-8")) setlocale(LC_MESSAGES, "C.UTF-8");
  g_setenv("LANGUAGE", "zh_CN", TRUE);
  gtk_disable_setlocale();
}

}  // namespace lumifa::shell::gtk
