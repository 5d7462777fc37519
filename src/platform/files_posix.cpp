#include <unistd.h>

#include <cerrno>

#include "platform/files.hpp"

namespace lumifa::platform {

std::FILE* open_file(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

std::FILE* create_new_file(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wbx"); }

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

}  // namespace lumifa::platform
