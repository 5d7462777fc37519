#include "files/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace lumifa::files {
namespace fs = std::filesystem;

namespace {

std::error_code os_error() { return {errno, std::generic_category()}; }

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::error_code sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_error();
  const std::error_code error = ::fsync(fd) == 0 ? std::error_code() : os_error();
  ::close(fd);
  return error;
}

std::error_code write_atomically(const fs::path& path, std::string_view bytes) {
  std::random_device random;
  // A short name of its own: the destination's name may already be as long as the file system allows.
  const fs::path temp = path.parent_path() / (".lumifa-" + std::to_string(random()) + ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return os_error();
  std::error_code error = write_all(fd, bytes);
  if (!error && ::fsync(fd) != 0) error = os_error();
  if (::close(fd) != 0 && !error) error = os_error();
  if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = os_error();
  if (error) {
    ::unlink(temp.c_str());
    return error;
  }
  return sync_folder(path.parent_path());
}

}  // namespace lumifa::files
