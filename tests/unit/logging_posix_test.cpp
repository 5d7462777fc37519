// Logging behaviour that rests on POSIX file modes.
#include <gtest/gtest.h>

#include "logging/sinks.hpp"
#include "support.hpp"

using lumifa::log::FileSink;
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

}  // namespace
