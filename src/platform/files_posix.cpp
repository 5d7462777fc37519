#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"

namespace lumifa::platform {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Takes an open descriptor as a stream if it is a regular file; closes it otherwise. The
// descriptor was opened without blocking (a FIFO would wait for a writer); a regular file
// reads and writes the same either way, so the flag is cleared again.
std::FILE* regular_stream(int fd, const char* mode, std::error_code& error) {
  if (fd < 0) {
    error = last_error();
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = ::fstat(fd, &info) != 0 ? last_error() : not_a_regular_file();
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) {
    error = last_error();
    ::close(fd);
  }
  return file;
}

}  // namespace

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* open_regular_file(const std::filesystem::path& path, bool update, std::error_code& error) {
  const int fd = ::open(path.c_str(), (update ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return regular_stream(fd, update ? "r+b" : "rb", error);
}

std::FILE* open_append_unlinked(const std::filesystem::path& path, std::error_code& error) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ::open(path.c_str(), kFlags, 0644);
  if (fd < 0 && errno == ELOOP && ::unlink(path.c_str()) == 0) fd = ::open(path.c_str(), kFlags, 0644);
  // A FIFO without a reader answers ENXIO to a non-blocking open for writing.
  if (fd < 0 && errno == ENXIO) {
    error = not_a_regular_file();
    return nullptr;
  }
  return regular_stream(fd, "ab", error);
}

std::error_code remove_file(const std::filesystem::path& path) {
  return ::unlink(path.c_str()) == 0 ? std::error_code() : last_error();
}

std::FILE* create_new_file(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wbx"); }

// fsync covers only what has reached the descriptor; bytes still in the stream's buffer need an
// fflush first.
bool sync_file(std::FILE* file) { return fsync(fileno(file)) == 0; }

std::error_code resize_file(std::FILE* file, std::uintmax_t size) {
  const int fd = fileno(file);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return last_error();
  const auto old_size = static_cast<std::uintmax_t>(info.st_size);
  if (size <= old_size) return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? std::error_code() : last_error();
  if (const int failed = ::posix_fallocate(fd, static_cast<off_t>(old_size), static_cast<off_t>(size - old_size))) {
    ::ftruncate(fd, static_cast<off_t>(old_size));  // a reservation cut short may have grown the file
    return {failed, std::generic_category()};
  }
  return {};
}

std::error_code check_replaceable(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? std::error_code() : last_error();
  if (S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::is_a_directory);
  if (!S_ISREG(info.st_mode)) return not_a_regular_file();
  // Whether this process may write it (its mode, a read-only mount), as opening it would tell.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? std::error_code() : last_error();
}

std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return error;
}

std::error_code sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  const std::error_code error = ::fsync(fd) == 0 ? std::error_code() : last_error();
  ::close(fd);
  return error;
}

}  // namespace lumifa::platform
