/*
 * Reads a stream in chunks of 64 KiB into a string that is left empty on any error; read_file
 * opens and closes the file around that loop.
 */
#include "files/read_file.hpp"

#include <cerrno>

#include "platform/files.hpp"

namespace lumifa::files {

std::error_code read_stream(std::FILE* file, std::size_t limit, std::string& text) {
  text.clear();
  char chunk[1 << 16];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    // The text never grows past limit, so this subtraction cannot wrap: with limit 10, ten bytes
    // pass and eleven are refused.
    if (n > limit - text.size()) {
      text.clear();
      return std::make_error_code(std::errc::file_too_large);
    }
    text.append(chunk, n);
  }
  if (!std::ferror(file)) return {};
  text.clear();
  return {errno ? errno : EIO, std::generic_category()};
}

FileText read_file(const std::filesystem::path& path, std::size_t limit) {
  FileText out;
  std::FILE* file = platform::open_regular_file(path, false, out.error);
  if (!file) return out;
  out.error = read_stream(file, limit, out.text);
  std::fclose(file);
  return out;
}

}  // namespace lumifa::files
