#include "app_config/file_io.hpp"

#include <cerrno>
#include <cstdio>
#include <random>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <fmt/format.h>

namespace lumifa::config {
namespace fs = std::filesystem;

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return false;
    }
    i += length;
  }
  return true;
}

namespace {

bool sync_to_disk(std::FILE* file) {
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

std::error_code last_os_error() { return {errno, std::generic_category()}; }

// Writes the text to a new file and forces it to the disk.
std::error_code write_new_file(const fs::path& path, std::string_view text) {
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (!file) return last_os_error();
  std::error_code error;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0 || !sync_to_disk(file))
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
  std::FILE* file = std::fopen(path.c_str(), "rb");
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
    std::FILE* probe = std::fopen(target.c_str(), "r+b");
    if (!probe) return last_os_error();
    std::fclose(probe);
  }
  const fs::path temp = target.parent_path() / (target.filename().string() + "." + random_suffix() + ".tmp");
  error = write_new_file(temp, text);
  if (!error && exists) fs::permissions(temp, fs::status(target).permissions(), error);
  if (!error) fs::rename(temp, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temp, ignored);
  }
  return error;
}

}  // namespace lumifa::config
