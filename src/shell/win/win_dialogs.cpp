/*
 * Shows the system's save and open dialogs and turns the user's choice into a path. Both public
 * functions create a dialog, set its options, title and types, and leave the rest to run(), which
 * picks the start folder, shows the dialog and reads the result. DialogState is shared between
 * calls: it carries the last folder of each kind and, while a dialog is up, a pointer to it.
 * Cancelling gives an empty result, while failures are thrown as std::runtime_error.
 */
#include "shell/win/win_dialogs.hpp"

#include <knownfolders.h>
#include <shlobj.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "shell/win/com.hpp"

namespace lumifa::shell::win {
namespace {

// The same text the other shell gives for a place that is not on a file system.
constexpr const char* kNotAFile = "所选位置不是本地文件路径";

// The filter's types; with `all_files`, a second type 所有文件 (*.*) the user may pick.
void set_filter(IFileDialog* dialog, const std::string& name, const std::vector<std::string>& extensions,
                bool all_files) {
  // Without extensions the dialog gets no types at all, not even the one for all files, and no
  // default extension.
  if (extensions.empty()) return;
  std::wstring pattern;
  // The shell wants one pattern with semicolons: "png" and "jpg" become "*.png;*.jpg".
  for (const auto& extension : extensions) pattern += (pattern.empty() ? L"*." : L";*.") + to_wide(extension);
  const std::wstring label = to_wide(name), all = to_wide("所有文件");
  // The entries only point into label, pattern and all, so those strings must live until
  // SetFileTypes has returned.
  const COMDLG_FILTERSPEC types[] = {{label.c_str(), pattern.c_str()}, {all.c_str(), L"*.*"}};
  dialog->SetFileTypes(all_files ? 2 : 1, types);
  // The default extension is given without a dot; the dialog adds it to a name typed without one.
  dialog->SetDefaultExtension(to_wide(extensions.front()).c_str());
}

// Returns a reference, so that run() can store the new folder through it.
std::optional<std::filesystem::path>& last_folder(DialogState& state, DialogFolder kind) {
  return kind == DialogFolder::documents ? state.last_documents : state.last_pictures;
}

void start_folder(IFileDialog* dialog, DialogState& state, DialogFolder kind) {
  ComPtr<IShellItem> folder;
  // The remembered folder may have been removed since. The call then leaves `folder` empty and the
  // known folder below takes its place; if that fails too, the dialog chooses its own start.
  if (const auto& last = last_folder(state, kind)) {
    SHCreateItemFromParsingName(last->wstring().c_str(), nullptr, IID_IShellItem,
                                reinterpret_cast<void**>(folder.put()));
  }
  const KNOWNFOLDERID& known = kind == DialogFolder::documents ? FOLDERID_Documents : FOLDERID_Pictures;
  if (!folder)
    SHGetKnownFolderItem(known, KF_FLAG_DEFAULT, nullptr, IID_IShellItem, reinterpret_cast<void**>(folder.put()));
  if (folder) dialog->SetFolder(folder.get());
}

std::optional<std::filesystem::path> run(HWND owner, IFileDialog* dialog, DialogState& state, DialogFolder kind) {
  start_folder(dialog, state, kind);
  // Show() runs a message loop until the dialog closes, so other code on this thread can find the
  // dialog here meanwhile. The pointer holds no reference and is cleared before the caller lets go
  // of the dialog.
  state.open = dialog;
  const HRESULT shown = dialog->Show(owner);
  state.open = nullptr;
  // Cancelling arrives as a failure code, so it has to be sorted out before the general check.
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  if (FAILED(shown))
    throw std::runtime_error("the file dialog failed (HRESULT " + std::to_string(static_cast<unsigned long>(shown)) +
                             ")");
  ComPtr<IShellItem> item;
  LPWSTR path = nullptr;
  if (FAILED(dialog->GetResult(item.put())) || FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)))
    throw std::runtime_error(kNotAFile);
  // The path is copied first, as the shell's string must be freed with CoTaskMemFree.
  std::filesystem::path chosen(path);
  CoTaskMemFree(path);
  // Reached only after a successful choice: C:\a\b.png makes C:\a the next start, while a
  // cancelled dialog changes nothing.
  last_folder(state, kind) = chosen.parent_path();
  return chosen;
}

template <class Dialog>
ComPtr<Dialog> create(const CLSID& clsid, const IID& iid) {
  ComPtr<Dialog> dialog;
  // COM must already be initialized on the calling thread, otherwise creation fails and this
  // throws.
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(dialog.put()))))
    throw std::runtime_error("the file dialog cannot be created");
  return dialog;
}

}  // namespace

std::optional<std::filesystem::path> show_save_dialog(HWND owner, const SaveDialogRequest& request,
                                                      DialogState& state) {
  auto dialog = create<IFileSaveDialog>(CLSID_FileSaveDialog, IID_IFileSaveDialog);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // The new flags are added to the dialog's defaults, which would be lost if they were set alone.
  dialog->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM);
  dialog->SetTitle(to_wide(request.title).c_str());
  set_filter(dialog.get(), request.filter_name, request.extensions, false);
  dialog->SetFileName(to_wide(request.suggested_name).c_str());
  return run(owner, dialog.get(), state, request.folder);
}

std::optional<std::filesystem::path> show_open_dialog(HWND owner, const OpenDialogRequest& request,
                                                      DialogState& state) {
  auto dialog = create<IFileOpenDialog>(CLSID_FileOpenDialog, IID_IFileOpenDialog);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_FILEMUSTEXIST | FOS_FORCEFILESYSTEM);
  // An empty title is not set, which keeps the system's own.
  if (!request.title.empty()) dialog->SetTitle(to_wide(request.title).c_str());
  set_filter(dialog.get(), request.filter_name, request.extensions, true);
  return run(owner, dialog.get(), state, request.folder);
}

}  // namespace lumifa::shell::win
