// Logging behaviour that rests on POSIX file modes and symbolic links.
#include <gtest/gtest.h>

#include "logging/sinks.hpp"
#include "support.hpp"

using lumifa::log::FileSink;
using lumifa::log::Level;
using lumifa::testing::read_file;
using lumifa::testing::write_file;
using lumifa::testing::TempDir;
using lumifa::testing::WithoutPermissionOverride;
namespace fs = std::filesystem;

namespace {

TEST(LogFolder, CannotBeCreatedUnderAReadOnlyFolder) {
  TempDir dir;
  fs::create_directories(dir.path() / "ro");
  fs::permissions(dir.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  WithoutPermissionOverride unprivileged;
  try {
    FileSink sink(dir.path() / "ro" / "logs" / "Lumifa.log");
    ADD_FAILURE() << "opened";
  } catch (const std::runtime_error& error) {
    EXPECT_TRUE(std::string(error.what()).starts_with("cannot create log folder ")) << error.what();
  }
}

// The log never writes through a link at its path, and rotation deletes files only: an (empty)
// folder put in the file's place stays, its lines are dropped, and logging resumes once it is gone.
TEST(LogPath, IsWrittenOnlyAsItsOwnPlainFile) {
  TempDir dir;
  const fs::path path = dir.path() / "logs" / "Lumifa.log";
  const fs::path elsewhere = dir.path() / "elsewhere.txt";
  write_file(elsewhere, "keep");
  fs::create_directories(path.parent_path());
  fs::create_symlink(elsewhere, path);
  {
    FileSink sink(path);
    sink.write(Level::info, "line");
  }
  EXPECT_EQ(read_file(elsewhere), "keep");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(read_file(path), "line\n");

  FileSink sink(path, 20);
  fs::remove(path);
  fs::create_directories(path);
  sink.write(Level::info, std::string(29, 'a'));  // past the limit: rotation
  EXPECT_TRUE(fs::is_directory(path)) << "the folder stays";
  fs::remove(path);
  sink.write(Level::info, "back");
  EXPECT_EQ(read_file(path), "back\n");
}

}  // namespace
