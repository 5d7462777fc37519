// Writing a file the user asked for without ever leaving it half written: the bytes go to a
// temporary file beside it, reach the disk, and only then take its name in one rename.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace lumifa::files {

/// Creates or replaces `path` with `bytes`: written to "<folder>/.lumifa-<random>.tmp", forced to
/// the disk, renamed over `path`, then the folder forced to the disk too. On any failure the
/// temporary file is removed and `path` is as it was (a FIFO or device there is replaced, never
/// opened). Returns the operating system's error, if any.
std::error_code write_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lumifa::files
