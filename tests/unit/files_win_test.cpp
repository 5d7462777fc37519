// The Windows file functions under the store and the logger: long paths, wide names, error texts.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/files.hpp"
#include "platform/win.hpp"
#include "support.hpp"

using lumifa::platform::long_path;
using lumifa::testing::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(WindowsLongPath, PrefixesOnlyAbsolutePathsFromTheOldLimitOn) {
  const std::wstring step(50, L'd');
  // Starts with 3 characters and adds 51 per step up to 258; the resize then fills in two "x" to
  // reach exactly 260. Its first 259 characters serve as the case just below the limit.
  std::wstring at_limit = L"C:\\";
  while (at_limit.size() + step.size() + 1 < 260) at_limit += step + L"\\";
  at_limit.resize(260, L'x');
  struct Case {
    const char* name;
    std::wstring path, expected;
  };
  // The prefix turns off the system's own path clean-up, so slashes and dot steps must be resolved
  // before it is added: the second folder and its ".." cancel out in the expected text. A relative
  // path can't carry the prefix and stays as it is, whatever its length.
  const Case cases[] = {
      {"short", L"C:\\Users\\张 老师\\.lumifa_app\\config.toml", L"C:\\Users\\张 老师\\.lumifa_app\\config.toml"},
      {"one below the limit", at_limit.substr(0, 259), at_limit.substr(0, 259)},
      {"at the limit", at_limit, L"\\\\?\\" + at_limit},
      {"forward slashes and dot steps", L"C:/" + step + L"/./" + step + L"/../" + std::wstring(260, L'x'),
       L"\\\\?\\C:\\" + step + L"\\" + std::wstring(260, L'x')},
      {"a network share", L"\\\\server\\share\\" + std::wstring(260, L'x'), L"\\\\?\\UNC\\server\\share\\" + std::wstring(260, L'x')},
      {"already long", L"\\\\?\\C:\\" + std::wstring(300, L'x'), L"\\\\?\\C:\\" + std::wstring(300, L'x')},
      {"relative", std::wstring(300, L'x'), std::wstring(300, L'x')},
  };
  // Compares the native text, because comparing paths would treat the two kinds of slash as equal.
  for (const auto& c : cases) EXPECT_EQ(long_path(c.path).native(), c.expected) << c.name;
}

TEST(WindowsFiles, UseTheWideNamesAndReportErrorsLikeTheCLibrary) {
  TempDir dir;
  const fs::path file = dir.path() / u8"导出 图片.toml";
  std::FILE* created = lumifa::platform::create_new_file(file);
  ASSERT_NE(created, nullptr);
  std::fputs("a\n", created);
  std::fclose(created);
  EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename().u8string(), u8"导出 图片.toml");
  EXPECT_EQ(lumifa::platform::create_new_file(file), nullptr) << "an existing file is never taken over";
  // errno is read straight after the failed call, before another library call can change it.
  EXPECT_EQ(errno, EEXIST);

  std::FILE* appended = lumifa::platform::open_file(file, "ab");
  ASSERT_NE(appended, nullptr);
  std::fputs("b\n", appended);
  std::fclose(appended);
  // A text-mode stream would turn each "\n" into "\r\n", and the bytes read back would differ.
  EXPECT_EQ(lumifa::testing::read_file(file), "a\nb\n") << "binary streams keep line feeds as they are";

  EXPECT_EQ(lumifa::platform::open_file(dir.path() / "missing" / "x", "rb"), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

// Only a file on a disk is read: a device is refused, as a FIFO is on Linux, instead of waiting.
TEST(WindowsFiles, OpenOnlyFilesOnADisk) {
  TempDir dir;
  std::error_code error;
  // NUL is the system's null device: it opens without trouble on Windows, so the refusal has to
  // come from a check of what was opened.
  EXPECT_EQ(lumifa::platform::open_regular_file(L"NUL", false, error), nullptr);
  EXPECT_EQ(error, lumifa::platform::not_a_regular_file());
  EXPECT_EQ(lumifa::platform::open_append_unlinked(L"NUL", error), nullptr);
  EXPECT_EQ(error, lumifa::platform::not_a_regular_file());
  EXPECT_EQ(lumifa::platform::open_regular_file(dir.path(), false, error), nullptr) << "a folder";
  // For a folder just some error is required, not a particular one.
  EXPECT_TRUE(error);
  const fs::path file = dir.path() / u8"课.txt";
  lumifa::testing::write_file(file, "x");
  std::FILE* opened = lumifa::platform::open_regular_file(file, false, error);
  ASSERT_NE(opened, nullptr) << error.message();
  std::fclose(opened);
}

TEST(WindowsErrors, ReadAsOnLinuxOrInTheSystemsOwnWords) {
  using lumifa::platform::win32_error;
  EXPECT_EQ(win32_error(ERROR_ACCESS_DENIED).message(), "Permission denied");
  EXPECT_EQ(win32_error(ERROR_PATH_NOT_FOUND).message(), "No such file or directory");
  const std::string busy = win32_error(ERROR_SHARING_VIOLATION).message();
  EXPECT_FALSE(busy.empty());
  // System messages usually end in a full stop and a line break. The wording depends on the
  // system's language, so only the missing ending is checked.
  EXPECT_FALSE(busy.ends_with(".") || busy.ends_with("\n") || busy.ends_with("\r")) << busy;
  EXPECT_EQ(lumifa::platform::to_utf8(L"张 老师"), "张 老师");
}

}  // namespace
