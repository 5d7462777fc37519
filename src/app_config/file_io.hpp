// Whole-file reads and crash-safe whole-file writes for the host's own files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace lumifa::config {

/// The content of a file, or why it could not be read.
struct FileText {
  std::string text;
  std::error_code error;  // std::errc::file_too_large past the limit
};

/// Reads a whole file of at most `limit` bytes; a larger one is not read at all.
FileText read_file(const std::filesystem::path& path, std::size_t limit = std::numeric_limits<std::size_t>::max());

/// Replaces the file's content without ever leaving it partly written: the text goes to a
/// temporary file beside it, forced to the disk, which then takes the file's place in one
/// rename. Through a symbolic link the file it points to is replaced; a file that cannot be
/// written to (read-only, a folder) keeps its content.
std::error_code replace_file(const std::filesystem::path& path, std::string_view text);

}  // namespace lumifa::config
