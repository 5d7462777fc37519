// The one way the host reads a whole file: regular files only, never waiting, never past a bound.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace lumifa::files {

/// The content of a file, or why it could not be read.
struct FileText {
  std::string text;  // empty on error
  std::error_code error;
};

/// Reads a whole regular file of at most `limit` bytes. A FIFO, device or folder is refused
/// with platform::not_a_regular_file() without waiting on it; a larger file is refused with
/// std::errc::file_too_large once `limit` bytes have been read, so it costs no more memory than that.
FileText read_file(const std::filesystem::path& path, std::size_t limit);

/// Reads an open stream from its position to its end like read_file; returns the error, if any.
std::error_code read_stream(std::FILE* file, std::size_t limit, std::string& text);

}  // namespace lumifa::files
