// File operations whose form differs between systems: opening by path (the system's Unicode
// file API on Windows, never its ANSI code page), opening only regular files and never waiting
// on one, forcing bytes to the disk and putting a fully written file in the place of another in
// one step.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace lumifa::platform {

/// The error of a path that names something other than a regular file (a FIFO, a device, a
/// folder, a socket) where only a regular file will do; its text is "不是普通文件" ("not a regular file").
std::error_code not_a_regular_file();

/// Opens a file like std::fopen (same modes); null with errno set on failure.
std::FILE* open_file(const std::filesystem::path& path, const char* mode);

/// Opens an existing regular file for binary reading (or, with `update`, reading and writing)
/// without ever waiting: a FIFO or device is refused before anyone could block on it. Null with
/// `error` set on failure (not_a_regular_file() for anything else at the path).
std::FILE* open_regular_file(const std::filesystem::path& path, bool update, std::error_code& error);

/// Opens a file for appending like open_file(path, "ab"), but never through a symbolic link at
/// `path` (a link there is removed and a plain file made in its place) and only as a regular
/// file, never waiting: null with `error` set otherwise (not_a_regular_file() for a FIFO, a
/// device or a folder there).
std::FILE* open_append_unlinked(const std::filesystem::path& path, std::error_code& error);

/// Removes the file at `path`; a folder there stays.
std::error_code remove_file(const std::filesystem::path& path);

/// Creates a file that must not exist yet and opens it for binary writing; null with errno set
/// on failure (EEXIST when it exists, also as a link to somewhere else).
std::FILE* create_new_file(const std::filesystem::path& path);

/// Forces what was written to the file through to the disk.
bool sync_file(std::FILE* file);

/// Sets the size of an open file. Growing it first reserves the disk space, so that writing up
/// to the new size cannot run out of room; when that fails the size is as it was.
std::error_code resize_file(std::FILE* file, std::uintmax_t size);

/// Returns why the existing file at `path` may not be replaced (read-only, a folder, not a
/// regular file), if so; nothing for a missing one. Never opens it.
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
