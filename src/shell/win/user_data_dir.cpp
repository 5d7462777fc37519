// The per-user data folder on Windows: the user's local application data folder as the system
// knows it (the known-folder API, so a moved or redirected folder is found), then the
// application's identifier. The environment's %LOCALAPPDATA% is not consulted: any process may
// set it to anything.
#include <shlobj.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/files.hpp"
#include "platform/win.hpp"
#include "shell/shell.hpp"

namespace lumifa::shell {

std::filesystem::path user_data_dir(std::string_view identifier) {
  wchar_t* folder = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &folder);
  if (FAILED(result)) {
    CoTaskMemFree(folder);
    throw std::runtime_error("cannot find the local application data folder: " +
                             platform::win32_error(static_cast<unsigned long>(HRESULT_CODE(result))).message());
  }
  std::filesystem::path path(folder);
  CoTaskMemFree(folder);
  return path / platform::utf8_path(identifier);
}

}  // namespace lumifa::shell
