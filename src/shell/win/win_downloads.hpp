// Downloads that pages start (a link with a download name, a blob or data URL): each goes to a
// file the user places with the save dialog, and its outcome is reported to the page.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "ipc/dispatch.hpp"
#include "shell/shell.hpp"
#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// The application event with a download's outcome: {name, status, path | error}, status
/// "saved", "cancelled" or "failed".
inline constexpr const char* kDownloadEvent = "shell://download";

/// Shows the save dialog on the main thread (the caller is on it) and returns the chosen path.
using ChooseFile = std::function<std::optional<std::filesystem::path>(const SaveDialogRequest&)>;
using ReportDownload = std::function<void(const ipc::Json& outcome)>;

/// Runs a function on the main thread after the current event has returned.
using Later = std::function<void(std::function<void()>)>;

/// Asks where to save the download (the page's suggestion reduced to a safe file name), then
/// lets it run to that file without the engine's own download UI, or cancels it; `report` gets
/// the outcome once it has ended (on the main thread, as the engine's events arrive). The dialog
/// is shown `later`, under the event's deferral: a modal dialog inside the engine's own callback
/// could re-enter it.
HRESULT on_download_starting(ICoreWebView2DownloadStartingEventArgs* args, const Later& later, ChooseFile choose,
                             ReportDownload report);

}  // namespace lumifa::shell::win
