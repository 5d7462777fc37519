#include "files/atomic_write.hpp"

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform/files.hpp"

namespace lumifa::files {
namespace fs = std::filesystem;

std::error_code write_atomically(const fs::path& path, std::string_view bytes) {
  std::random_device random;
  // A short name of its own: the destination's name may already be as long as the file system allows.
  const fs::path temp = path.parent_path() / (".lumifa-" + std::to_string(random()) + ".tmp");
  std::FILE* file = platform::create_new_file(temp);
  if (!file) return {errno, std::generic_category()};
  std::error_code error;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0 || !platform::sync_file(file))
    error = {errno, std::generic_category()};
  if (std::fclose(file) != 0 && !error) error = {errno, std::generic_category()};
  if (!error) error = platform::replace_file(temp, path);
  if (error) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return error;
  }
  return platform::sync_folder(path.parent_path());
}

}  // namespace lumifa::files
