// Export writes that rest on POSIX: file modes and errors, FIFOs, a process's file-size limit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "commands/export_cmd.hpp"
#include "ipc/dispatch.hpp"
#include "support.hpp"

using lumifa::commands::export_png;
using lumifa::ipc::CommandError;
using lumifa::ipc::Json;
using lumifa::testing::read_file;
using lumifa::testing::TempDir;
using lumifa::testing::write_file;
using lumifa::testing::WithoutPermissionOverride;
namespace fs = std::filesystem;

namespace {

// The bytes "foo", as a page sends them.
const std::vector<std::uint8_t> kFoo{'f', 'o', 'o'};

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
      lumifa::commands::export_png([&](const auto&) { return std::optional(c.target); }, "a.png", kFoo);
      ADD_FAILURE() << "written: " << c.target;
    } catch (const lumifa::ipc::CommandError& error) {
      EXPECT_EQ(error.value, c.error) << c.target;
    }
  }
}

std::string rejection(const std::function<Json()>& call) {
  try {
    call();
  } catch (const CommandError& error) {
    return error.value.get<std::string>();
  }
  return "(resolved)";
}

// The destination is replaced only by a whole file: a write that fails part-way (a full disk)
// leaves the old file as it was, with no temporary file beside it; a FIFO in the destination's
// place is replaced, not opened (which would block until someone reads it).
TEST(ExportWrite, ReplacesTheDestinationOnlyWithAWholeFile) {
  TempDir dir;
  fs::path answer;
  const auto dialog = [&](const auto&) { return std::optional(answer); };
  const fs::path target = dir.path() / "chart.png";
  write_file(target, "old image");
  answer = target;
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};  // writes past 1000 bytes fail, as on a full disk
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = rejection([&] { return export_png(dialog, "a.png", std::vector<std::uint8_t>(4000, 'A')); });
    _exit(error == "写入文件失败：File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write fails with the system's text";
  EXPECT_EQ(read_file(target), "old image");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file is left";

  const fs::path fifo = dir.path() / "fifo.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  answer = fifo;
  EXPECT_EQ(export_png(dialog, "a.png", kFoo), Json(fifo.string()));
  EXPECT_EQ(read_file(fifo), "foo");
}

}  // namespace
