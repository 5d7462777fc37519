/*
 * Replaces a file by writing the bytes to a temporary file in the target's folder and renaming
 * that over the target. write_file checks the target, TempFile::create makes the temporary file,
 * write_all fills it, and commit syncs it, carries over the mode and renames it. For Owner::user,
 * create opens a journal entry that commit or discard closes. When no temporary file can be made
 * and the caller allows it, the target is overwritten in place, with its old content held in
 * memory to be put back on failure.
 */
#include "files/write_file.hpp"

#include <cerrno>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "files/read_file.hpp"
#include "files/temporaries.hpp"
#include "platform/files.hpp"

namespace lumifa::files {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempPrefix = ".lumifa-", kTempSuffix = ".tmp";
constexpr std::size_t kTempDigits = 16;

// A failed call may leave errno at zero, which would read as success, so EIO takes its place.
std::error_code last_os_error() { return {errno ? errno : EIO, std::generic_category()}; }

std::string temp_name() {
  std::random_device device;
  const std::uint64_t value = static_cast<std::uint64_t>(device()) << 32 | device();
  // Zero-padding keeps the length fixed at 8 + 16 + 4 = 28 characters, which is_temp_name requires
  // when it recognises leftovers.
  return fmt::format("{}{:016x}{}", kTempPrefix, value, kTempSuffix);
}

std::error_code write_all(std::FILE* file, std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
    return last_os_error();
  return {};
}

// Writes `bytes` over the file's content in its place, never leaving it with less than it held.
std::error_code overwrite_in_place(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  std::FILE* file = platform::open_regular_file(path, true, error);
  if (!file) return error;
  std::string old;
  // Read without a bound, since this is the copy that the failure branch below writes back.
  error = read_stream(file, std::numeric_limits<std::size_t>::max(), old);
  // Room for the longer text first: a disk too full for it leaves the file untouched.
  if (!error && bytes.size() > old.size()) error = platform::resize_file(file, bytes.size());
  if (!error) {
    std::rewind(file);
    error = write_all(file, bytes);
    // A shorter text is cut to size only after it is written: 60 bytes over 100 leave the old last
    // 40 in place until this resize.
    if (!error && bytes.size() < old.size()) error = platform::resize_file(file, bytes.size());
    if (!error && !platform::sync_file(file)) error = last_os_error();
    if (error) {
      // Put the old content back: it fits where it was.
      std::rewind(file);
      // The resize undoes any growth, so a file of 60 bytes extended to 100 returns to 60.
      if (!write_all(file, old)) platform::resize_file(file, old.size());
      platform::sync_file(file);
    }
  }
  std::fclose(file);
  return error;
}

}  // namespace

bool is_temp_name(std::string_view name) {
  if (name.size() != kTempPrefix.size() + kTempDigits + kTempSuffix.size()) return false;
  if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) return false;
  return name.substr(kTempPrefix.size(), kTempDigits).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

TempFile TempFile::create(const fs::path& folder, Owner owner, std::error_code& error) {
  TempFile temp;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const fs::path path = folder / temp_name();
    if (owner == Owner::user) detail::journal_open(path);
    std::FILE* stream = platform::create_new_file(path);
    if (stream) {
      temp.path_ = path;
      temp.stream_ = stream;
      temp.owner_ = owner;
      error.clear();
      return temp;
    }
    error = last_os_error();
    if (owner == Owner::user) detail::journal_close();
    // Only a name already taken is worth another random name; any other error ends the loop. The
    // caller then gets an empty TempFile and the last error.
    if (error != std::errc::file_exists) break;
  }
  return temp;
}

TempFile::TempFile(TempFile&& other) noexcept { *this = std::move(other); }

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    discard();
    // Emptying the other object's path hands over ownership, so a later discard on it returns at
    // once and the journal entry is closed once.
    path_ = std::exchange(other.path_, {});
    stream_ = std::exchange(other.stream_, nullptr);
    owner_ = other.owner_;
  }
  return *this;
}

void TempFile::close_stream() {
  if (stream_) std::fclose(std::exchange(stream_, nullptr));
}

void TempFile::discard() {
  // An empty path_ means no file is owned, which makes a second call, or one after commit, do
  // nothing.
  if (path_.empty()) return;
  close_stream();
  platform::remove_file(path_);
  path_.clear();
  if (owner_ == Owner::user) detail::journal_close();
}

// Works after close_stream too: with the stream gone, the file is reopened by its path so that its
// bytes can still be synced before the rename.
std::error_code TempFile::commit(const fs::path& target) {
  std::error_code error;
  // The bytes reach the disk before the name does.
  std::FILE* file = stream_ ? std::exchange(stream_, nullptr) : platform::open_regular_file(path_, false, error);
  if (file) {
    if (std::fflush(file) != 0 || !platform::sync_file(file)) error = last_os_error();
    if (std::fclose(file) != 0 && !error) error = last_os_error();
  }
  // A regular file replaced keeps its mode (the user's read-only share, a private 0600).
  std::error_code not_there;
  if (const auto old = fs::symlink_status(target, not_there); !error && old.type() == fs::file_type::regular)
    fs::permissions(path_, old.permissions(), error);
  if (!error) error = platform::replace_file(path_, target);
  if (error) {
    discard();
    return error;
  }
  // The rename is done, so the path is given up before anything else. An error from sync_folder is
  // therefore returned with the target already replaced.
  path_.clear();
  if (owner_ == Owner::user) detail::journal_close();
  return platform::sync_folder(target.parent_path());
}

// The second value of the result is set only when the in-place route was taken, and tells why no
// temporary file could be made.
Written write_file(const fs::path& path, std::string_view bytes, Owner owner, InPlace in_place) {
  std::error_code error, not_there;
  fs::path target = path;
  if (owner == Owner::app) {
    // Through a symbolic link, replace the file it points to, not the link; only a regular
    // file that may be written is replaced.
    if (fs::is_symlink(path, not_there)) target = fs::canonical(path, error);
    if (!error) error = platform::check_replaceable(target);
  } else if (fs::is_directory(fs::symlink_status(path, not_there))) {
    error = std::make_error_code(std::errc::is_a_directory);
  }
  if (error) return {error, {}};

  TempFile temp = TempFile::create(target.parent_path(), owner, error);
  if (!temp) {
    // A folder can refuse new files while the file in it may still be written, which is the case
    // this route serves.
    if (in_place == InPlace::when_no_temp_file && fs::is_regular_file(target, not_there))
      return {overwrite_in_place(target, bytes), error};
    return {error, {}};
  }
  if (const auto failed = write_all(temp.stream(), bytes)) return {failed, {}};
  return {temp.commit(target), {}};
}

}  // namespace lumifa::files
