// File operations whose form differs between systems: opening by path (the system's Unicode
// file API on Windows, never its ANSI code page), forcing bytes to the disk and putting a fully
// written file in the place of another in one step.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace lumifa::platform {

/// Opens a file like std::fopen (same modes); null with errno set on failure.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

/// Opens a file for appending like open_file(path, "ab"), but never through a symbolic link at
/// `path`: a link there is removed and a plain file made in its place.
std::FILE* open_append_unlinked(const std::filesystem::path& path);

/// Removes the file at `path`; a folder there stays.
std::error_code remove_file(const std::filesystem::path& path);

/// Creates a file that must not exist yet and opens it for binary writing; null with errno set
/// on failure (EEXIST when it exists).
std::FILE* create_new_file(const std::filesystem::path& path);

/// Forces what was written to the file through to the disk.
bool sync_file(std::FILE* file);

/// Returns why the existing file at `path` may not be replaced (read-only, a folder), if so.
std::error_code check_replaceable(const std::filesystem::path& path);

/// Moves `from` onto `to`, replacing it in one step, so `to` holds either the old or the new
/// content whatever happens. On Windows the move is written through to the disk, and a target
/// that another program holds open (a virus scanner, an indexer) is retried for about a second.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

/// Forces a folder's entries (a file just moved into it) through to the disk. On Windows the
/// move itself was written through, so there is nothing left to do.
std::error_code sync_folder(const std::filesystem::path& folder);

/// Returns the path named by UTF-8 text (std::filesystem reads plain narrow strings in the
/// system's code page on Windows).
inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

}  // namespace lumifa::platform
