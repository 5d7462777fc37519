/*
 * Implements the file operations with POSIX and C library calls, reporting failure as a null
 * stream with errno set, as false or as a std::error_code. No state is shared between the
 * functions.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"

namespace lumifa::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* open_append_unlinked(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  // O_NOFOLLOW makes open fail with ELOOP when the last component is a symbolic link. The second
  // open keeps the flag, so a link that reappears after the unlink makes it fail and is not
  // followed.
  if (fd < 0 && errno == ELOOP && ::unlink(path.c_str()) == 0)
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "ab");
  // fdopen takes over the descriptor only on success, so a failure leaves it to be closed here.
  if (!file) ::close(fd);
  return file;
}

std::error_code remove_file(const std::filesystem::path& path) {
  return ::unlink(path.c_str()) == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

std::FILE* create_new_file(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wbx"); }

// fsync covers only what has reached the descriptor; bytes still in the stream's buffer need an
// fflush first.
bool sync_file(std::FILE* file) { return fsync(fileno(file)) == 0; }

std::error_code check_replaceable(const std::filesystem::path& path) {
  // Opening for update fails exactly when the file may not be written (mode, a folder).
  std::FILE* probe = std::fopen(path.c_str(), "r+b");
  if (!probe) return {errno, std::generic_category()};
  std::fclose(probe);
  return {};
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return error;
}

std::error_code sync_folder(const std::filesystem::path& folder) {
  // An empty folder, which parent_path() gives for a bare file name, stands for the current
  // directory.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {errno, std::generic_category()};
  // Read errno before close, which may overwrite it.
  const std::error_code error = ::fsync(fd) == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
  ::close(fd);
  return error;
}

}  // namespace lumifa::platform
