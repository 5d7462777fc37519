// Logging behaviour that rests on POSIX file modes and symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>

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

// A read-only folder, a FIFO in the file's place (opening it for writing would wait for a
// reader): the lines go to the fallback stream, and nothing waits.
TEST(LogFallback, TakesOverWithoutWaitingOnWhatCannotBeWritten) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> arrange;
    const char* message;
  };
  const Case cases[] = {
      {"a read-only folder",
       [](const fs::path& dir) {
         fs::create_directories(dir / "ro");
         fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return dir / "ro" / "logs" / "Lumifa.log";
       },
       "cannot create log folder "},
      {"a FIFO",
       [](const fs::path& dir) {
         fs::create_directories(dir / "logs");
         mkfifo((dir / "logs" / "Lumifa.log").c_str(), 0600);
         return dir / "logs" / "Lumifa.log";
       },
       "cannot open log file "},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path target = c.arrange(dir.path());
    std::FILE* fallback = std::tmpfile();
    {
      WithoutPermissionOverride unprivileged;
      FileSink sink(target, FileSink::kLimit, fallback);
      sink.write(Level::info, "line");
    }
    std::rewind(fallback);
    char buffer[4096] = {};
    const std::string text(buffer, std::fread(buffer, 1, sizeof buffer - 1, fallback));
    std::fclose(fallback);
    EXPECT_NE(text.find("[WARN] " + std::string(c.message)), std::string::npos) << c.name << ": " << text;
    EXPECT_TRUE(text.ends_with("; the log goes to standard error\nline\n")) << c.name << ": " << text;
  }
}

// The log never writes through a link at its path, and rotation deletes files only: an (empty)
// folder put in the file's place stays, its lines go to the fallback, and logging resumes once
// it is gone.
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

  std::FILE* fallback = std::tmpfile();
  FileSink sink(path, 20, fallback);
  fs::remove(path);
  fs::create_directories(path);
  sink.write(Level::info, std::string(29, 'a'));  // past the limit: rotation
  EXPECT_TRUE(fs::is_directory(path)) << "the folder stays";
  fs::remove(path);
  sink.write(Level::info, "back");
  EXPECT_EQ(read_file(path), "back\n");
  std::fclose(fallback);
}

}  // namespace
