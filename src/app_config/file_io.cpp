#include "app_config/file_io.hpp"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fmt/format.h>

#include "platform/files.hpp"

namespace lumifa::config {
namespace fs = std::filesystem;

namespace {

std::error_code last_os_error() { return {errno, std::generic_category()}; }

// Writes the text to a new file and forces it to the disk.
std::error_code write_new_file(const fs::path& path, std::string_view text) {
  std::FILE* file = platform::create_new_file(path);
  if (!file) return last_os_error();
  std::error_code error;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0 || !platform::sync_file(file))
    error = last_os_error();
  if (std::fclose(file) != 0 && !error) error = last_os_error();
  return error;
}

std::string random_suffix() {
  std::random_device device;
  return fmt::format("{:08x}", device());
}

}  // namespace

FileText read_file(const fs::path& path, std::size_t limit) {
  FileText out;
  std::FILE* file = platform::open_file(path, "rb");
  if (!file) {
    out.error = last_os_error();
    return out;
  }
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    if (n > limit - out.text.size()) {
      out.error = std::make_error_code(std::errc::file_too_large);
      break;
    }
    out.text.append(chunk, n);
  }
  if (!out.error && std::ferror(file)) out.error = last_os_error();
  std::fclose(file);
  if (out.error) out.text.clear();
  return out;
}

// A save that stops part-way (disk full, the process killed) must not truncate the old content
// away, hence the temporary file.
std::error_code replace_file(const fs::path& path, std::string_view text) {
  std::error_code error, not_there;
  // Through a symbolic link, replace the file it points to, not the link.
  const fs::path target = fs::is_symlink(path, not_there) ? fs::canonical(path, error) : path;
  if (error) return error;
  // A file that cannot be written to (read-only, a folder) keeps its content.
  const bool exists = fs::exists(target, error);
  if (exists) {
    if (const auto refused = platform::check_replaceable(target)) return refused;
  }
  const fs::path temp = target.parent_path() / (target.filename().string() + "." + random_suffix() + ".tmp");
  error = write_new_file(temp, text);
  if (!error && exists) fs::permissions(temp, fs::status(target).permissions(), error);
  if (!error) error = platform::replace_file(temp, target);
  if (!error) platform::sync_folder(target.parent_path());  // the rename itself must survive a power cut
  if (error) {
    std::error_code ignored;
    fs::remove(temp, ignored);
  }
  return error;
}

}  // namespace lumifa::config
