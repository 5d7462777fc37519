#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/files.hpp"
#include "platform/win_error.hpp"

namespace lumifa::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPath = 260;  // MAX_PATH, the limit of paths without the prefix

}  // namespace

fs::path long_path(const fs::path& path) {
  const std::wstring& text = path.native();
  if (text.size() < kMaxPath || !path.is_absolute() || text.starts_with(L"\\\\?\\")) return path;
  // The prefix turns off the system's path parsing: separators must be backslashes and the
  // path free of "." and ".." steps.
  const std::wstring plain = path.lexically_normal().make_preferred().native();
  if (plain.starts_with(L"\\\\")) return fs::path(L"\\\\?\\UNC\\" + plain.substr(2));  // \\server\share
  return fs::path(L"\\\\?\\" + plain);
}

std::FILE* open_file(const fs::path& path, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  // Other programs may read and write the file meanwhile, as on Linux.
  return _wfsopen(long_path(path).c_str(), wide_mode.c_str(), _SH_DENYNO);
}

std::FILE* create_new_file(const fs::path& path) {
  int fd = -1;
  if (_wsopen_s(&fd, long_path(path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _SH_DENYNO,
                _S_IREAD | _S_IWRITE) != 0)
    return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

bool sync_file(std::FILE* file) { return _commit(_fileno(file)) == 0; }

std::error_code check_replaceable(const fs::path& path) {
  // Attributes, not an open: a program that holds the file open must not make this fail.
  const DWORD attributes = GetFileAttributesW(long_path(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? std::error_code() : win32_error(error);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::make_error_code(std::errc::is_a_directory);
  if (attributes & FILE_ATTRIBUTE_READONLY) return std::make_error_code(std::errc::permission_denied);
  return {};
}

std::error_code replace_file(const fs::path& from, const fs::path& to) {
  const std::wstring source = long_path(from).native(), target = long_path(to).native();
  constexpr int kAttempts = 20;
  constexpr DWORD kPauseMs = 50;
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
    const DWORD error = GetLastError();
    // A scanner or indexer that has the target open makes the move fail for a moment.
    const bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
    if (!busy || attempt == kAttempts) return win32_error(error);
    Sleep(kPauseMs);
  }
}

}  // namespace lumifa::platform
