// The save and open dialogs, modal to the main window, on the main thread.
#pragma once

#include <shobjidl.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "shell/shell.hpp"

namespace lumifa::shell::win {

/// Where dialogs start: the user's Pictures or Documents folder, as the request says, later the
/// folder last chosen in this run by a dialog that started in the same one; and the dialog now
/// on screen, which the shell cancels when it ends.
struct DialogState {
  std::optional<std::filesystem::path> last_pictures, last_documents;
  IFileDialog* open = nullptr;
};

/// Shows the save dialog (asking before replacing a file) and returns the chosen path, or none
/// when cancelled. Throws std::runtime_error when the choice is no file-system path.
std::optional<std::filesystem::path> show_save_dialog(HWND owner, const SaveDialogRequest& request, DialogState& state);

/// Shows the open dialog for one existing file, filtered to the filter's types or, as the user
/// picks, all files.
std::optional<std::filesystem::path> show_open_dialog(HWND owner, const OpenDialogRequest& request, DialogState& state);

}  // namespace lumifa::shell::win
