// The one way the host writes a whole file: never leaving it half written. The bytes go to a
// temporary file beside it (named by kTempPattern), reach the disk, and only then take its name
// in one rename; the folder is then forced to the disk too, so the rename survives a power cut.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace lumifa::files {

/// Whose file a write replaces: that decides what a link at its name means and how the next
/// start finds a temporary file that a crash left behind.
enum class Owner {
  /// The app's own files in its folder (config.toml, lessons.toml): a symbolic link at the name
  /// is followed and the file it points to replaced, which must then be a regular file that may
  /// be written (a FIFO, a device, a folder or a read-only file keeps its place). A temporary
  /// file a crash left is found by the start-up scan of the folder.
  app,
  /// A file where the user chose (exports, pictures, lesson files, downloads): whatever has the
  /// name (a file, a link, a FIFO) is replaced by the new file, never opened or written through.
  /// The temporary file is recorded in the journal (temporaries.hpp) while it exists, so that
  /// the next start removes it after a crash.
  user,
};

/// A temporary file beside a file being written: "<folder>/.lumifa-<16 hex digits>.tmp", a short
/// name of its own (the destination's name may already be as long as the file system allows),
/// hidden in file managers. It is removed when it goes out of scope unless it was committed.
class TempFile {
 public:
  TempFile() = default;
  /// Creates the file in `folder`, open for writing; on failure sets `error` and returns an
  /// empty TempFile.
  static TempFile create(const std::filesystem::path& folder, Owner owner, std::error_code& error);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { discard(); }

  explicit operator bool() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  /// The stream to write to; null once closed.
  std::FILE* stream() const { return stream_; }
  /// Closes the stream, for a writer that writes by the path (the web engine's downloads).
  void close_stream();
  /// Forces the file to the disk, gives it the mode of a regular file it replaces, renames it
  /// over `target` and forces the folder to the disk. On failure the temporary file is removed
  /// and `target` is as it was.
  std::error_code commit(const std::filesystem::path& target);
  /// Removes the file now.
  void discard();

 private:
  std::filesystem::path path_;
  std::FILE* stream_ = nullptr;
  Owner owner_ = Owner::app;
};

/// Tells whether a file name is one of TempFile's.
bool is_temp_name(std::string_view name);

/// What a write did: its error, if any, and for an in-place write why no temporary file could
/// be made.
struct Written {
  std::error_code error;
  std::error_code in_place;  // empty unless the file was written in place
};

/// Whether a write may fall back to writing the file in place.
enum class InPlace {
  never,
  /// Where the folder allows no new file but the file itself may be written (a read-only or
  /// shared folder): not crash-safe, but the content is still saved. The file never ends up
  /// with less than it held: growing it first reserves the room, and a write that fails puts
  /// the old content back.
  when_no_temp_file,
};

/// Creates or replaces the file at `path` with `bytes` through a TempFile, as `owner` says.
/// Returns the operating system's error, if any; the file is then as it was.
Written write_file(const std::filesystem::path& path, std::string_view bytes, Owner owner,
                   InPlace in_place = InPlace::never);

}  // namespace lumifa::files
