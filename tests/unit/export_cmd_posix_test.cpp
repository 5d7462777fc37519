// Export failures that rest on POSIX file modes and errors.
#include <gtest/gtest.h>

#include "commands/export_cmd.hpp"
#include "ipc/dispatch.hpp"
#include "support.hpp"

using lumifa::testing::TempDir;
using lumifa::testing::WithoutPermissionOverride;
namespace fs = std::filesystem;

namespace {

TEST(ExportWrite, IsRejectedWithTheSystemsText) {
  TempDir dir;
  WithoutPermissionOverride unprivileged;
  const fs::path locked = dir.path() / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    fs::path target;
    const char* error;
  };
  const Case cases[] = {
      {locked / "a.png", "写入文件失败：Permission denied"},
      {dir.path(), "写入文件失败：Is a directory"},
  };
  for (const auto& c : cases) {
    try {
      lumifa::commands::export_png([&](const auto&) { return std::optional(c.target); }, "a.png", "Zm9v");
      ADD_FAILURE() << "written: " << c.target;
    } catch (const lumifa::ipc::CommandError& error) {
      EXPECT_EQ(error.value, c.error) << c.target;
    }
  }
}

}  // namespace
