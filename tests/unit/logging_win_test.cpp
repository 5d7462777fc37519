// Logging on Windows: the log folder in the per-user local data folder, the 40 000-byte rule in a
// folder with a Chinese name.
#include <gtest/gtest.h>
#include <windows.h>

#include "logging/sinks.hpp"
#include "shell/shell.hpp"
#include "support.hpp"

using lumifa::log::FileSink;
using lumifa::log::Level;
using lumifa::testing::read_file;
using lumifa::testing::ScopedEnv;
using lumifa::testing::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(WindowsDataFolder, IsTheKnownLocalAppDataFolderNotTheEnvironmentsWord) {
  const auto system_folder = lumifa::testing::get_env("LOCALAPPDATA");  // as the system set it up
  ASSERT_TRUE(system_folder);
  TempDir elsewhere;
  // Set after the real value was read and undone at the end of the scope. A folder taken from the
  // variable would now lie under elsewhere and fail the comparison.
  ScopedEnv changed("LOCALAPPDATA", elsewhere.path().string());
  const fs::path folder = lumifa::shell::user_data_dir("app.lumifa.Lumifa");
  EXPECT_EQ(folder, lumifa::platform::utf8_path(*system_folder) / "app.lumifa.Lumifa");
  EXPECT_TRUE(folder.is_absolute()) << folder;
}

class WindowsLogFile : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path path = dir.path() / u8"张 老师" / "AppData" / "logs" / "Lumifa.log";
};

TEST_F(WindowsLogFile, KeepsTheLimitInAFolderWithAChineseName) {
  {
    FileSink sink(path);
    sink.write(Level::info, std::string(29999, 'a'));
    std::string line = "[2026-03-01][07:05:09][lumifa_app_lib][INFO] 主窗口 已加载 ";
    // Resizing counts bytes, not characters, so the Chinese text does not change the sum: 9999
    // bytes and a line feed make 10000, on top of the 30000 from the first line.
    line.resize(9999, 'b');
    sink.write(Level::info, line);
  }
  // Also shows that a line ends in one byte: with a carriage return on both lines the size would
  // be 40002.
  ASSERT_EQ(fs::file_size(path), 40000u);
  EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename().u8string(), u8"张 老师");
  FileSink restarted(path);
  restarted.write(Level::info, "c");
  EXPECT_EQ(read_file(path), "c\n") << "line feeds only, and the old content is gone";
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
