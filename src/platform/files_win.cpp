#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cwctype>
#include <string>

#include "platform/files.hpp"
#include "platform/win.hpp"

namespace lumifa::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPath = 260;  // MAX_PATH, the limit of paths without the prefix

// Sets errno for a failed Windows call, as the C library would.
void set_errno(DWORD error) {
  const std::error_code code = win32_error(error);
  if (code.category() == std::generic_category())
    errno = code.value();
  else
    errno = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? EACCES : EIO;
}

// Opens the file through the wide API and hands it to the C library as a stream. Other programs
// (a second copy of the app, an editor) may read, write, rename and delete it meanwhile, as on
// Linux: the log file can be started again while another process still holds it.
// With `regular_only`, anything but a file on a disk (a pipe, a console, a device such as NUL)
// is refused with not_a_regular_file() in `refused`.
std::FILE* open_shared(const fs::path& path, DWORD access, DWORD disposition, int crt_flags, const char* mode,
                       std::error_code* refused = nullptr) {
  const HANDLE handle = CreateFileW(long_path(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    set_errno(error);
    if (refused) *refused = win32_error(error);
    return nullptr;
  }
  if (refused && GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    *refused = not_a_regular_file();
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), crt_flags);
  if (fd == -1) {
    CloseHandle(handle);
    if (refused) *refused = std::make_error_code(std::errc::too_many_files_open);
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, mode);
  if (!file) {
    _close(fd);
    if (refused) *refused = std::make_error_code(std::errc::too_many_files_open);
  }
  return file;
}

}  // namespace

fs::path long_path(const fs::path& path) {
  const std::wstring& text = path.native();
  const auto separator = [&text](std::size_t i) { return i < text.size() && (text[i] == L'\\' || text[i] == L'/'); };
  const bool on_drive = text.size() > 2 && std::iswalpha(text[0]) && text[1] == L':' && separator(2);
  const bool on_share = separator(0) && separator(1) && !text.starts_with(L"\\\\?\\");
  if (text.size() < kMaxPath || !(on_drive || on_share)) return path;
  // The prefix turns off the system's path parsing: separators must be backslashes and the
  // path free of "." and ".." steps.
  const auto plain = [](const fs::path& p) { return p.lexically_normal().make_preferred().native(); };
  if (on_share) return fs::path(L"\\\\?\\UNC\\" + plain(text.substr(2)));  // \\server\share\…
  return fs::path(L"\\\\?\\" + plain(path));
}

std::FILE* open_file(const fs::path& path, const char* mode) {
  const std::string_view m(mode);
  const bool update = m.find('+') != std::string_view::npos;
  const int text = m.find('b') != std::string_view::npos ? _O_BINARY : _O_TEXT;
  switch (m.empty() ? '?' : m.front()) {
    case 'r':
      return open_shared(path, GENERIC_READ | (update ? GENERIC_WRITE : 0), OPEN_EXISTING,
                         (update ? _O_RDWR : _O_RDONLY) | text, mode);
    case 'w':
      return open_shared(path, GENERIC_WRITE | (update ? GENERIC_READ : 0), CREATE_ALWAYS,
                         (update ? _O_RDWR : _O_WRONLY) | text, mode);
    case 'a':
      return open_shared(path, FILE_APPEND_DATA | (update ? GENERIC_READ : 0), OPEN_ALWAYS,
                         (update ? _O_RDWR : _O_WRONLY) | _O_APPEND | text, mode);
    default:
      errno = EINVAL;
      return nullptr;
  }
}

std::FILE* open_regular_file(const fs::path& path, bool update, std::error_code& error) {
  // A folder cannot be opened this way (that needs FILE_FLAG_BACKUP_SEMANTICS).
  return open_shared(path, GENERIC_READ | (update ? GENERIC_WRITE : 0), OPEN_EXISTING,
                     (update ? _O_RDWR : _O_RDONLY) | _O_BINARY, update ? "r+b" : "rb", &error);
}

// Links on Windows need rights the app's users do not have; a plain open is enough.
std::FILE* open_append_unlinked(const fs::path& path, std::error_code& error) {
  return open_shared(path, FILE_APPEND_DATA, OPEN_ALWAYS, _O_WRONLY | _O_APPEND | _O_BINARY, "ab", &error);
}

std::error_code remove_file(const fs::path& path) {
  return DeleteFileW(long_path(path).c_str()) ? std::error_code() : win32_error(GetLastError());
}

std::FILE* create_new_file(const fs::path& path) {
  return open_shared(path, GENERIC_WRITE, CREATE_NEW, _O_WRONLY | _O_BINARY, "wb");
}

bool sync_file(std::FILE* file) { return _commit(_fileno(file)) == 0; }

std::error_code resize_file(std::FILE* file, std::uintmax_t size) {
  const int fd = _fileno(file);
  const long long old_size = _filelengthi64(fd);
  if (old_size < 0) return {errno, std::generic_category()};
  // Setting the end of a file allocates its clusters: a disk without room refuses the growth.
  if (const errno_t failed = _chsize_s(fd, static_cast<long long>(size))) {
    _chsize_s(fd, old_size);
    return {failed, std::generic_category()};
  }
  return {};
}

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

std::error_code sync_folder(const fs::path&) { return {}; }

}  // namespace lumifa::platform
