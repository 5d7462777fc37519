// The configuration store on Windows: the home folder from UTF-16 variables, user folders with
// Chinese names and blanks, paths past 260 characters, read-only and locked files.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "app_config/app_config.hpp"
#include "platform/win.hpp"
#include "support.hpp"

using lumifa::config::AppConfig;
using lumifa::config::config_path;
using lumifa::config::ConfigStore;
using lumifa::config::load_config;
using lumifa::config::save_config;
using lumifa::platform::utf8_path;
using lumifa::testing::CapturedLog;
using lumifa::testing::read_file;
using lumifa::testing::set_env_wide;
using lumifa::testing::TempDir;
using lumifa::testing::write_file;
namespace fs = std::filesystem;

namespace {

const AppConfig kRecord = {{"materials-tetrahedron", "microscope-3d"}, {{"microscope-3d", "2026-03-01"}}};
const char* const kRecordText =
    "favorites = [\n    \"materials-tetrahedron\",\n    \"microscope-3d\",\n]\n\n"
    "[[recent]]\nid = \"microscope-3d\"\nopened_at = \"2026-03-01\"\n";

// Sets USERPROFILE and HOME as UTF-16 for one test (none unsets), restoring them afterwards.
class HomeVariables {
 public:
  // The initializer list reads the old values before the body overwrites them; the destructor
  // depends on that order.
  HomeVariables(std::optional<std::wstring> profile, std::optional<std::wstring> home)
      : profile_(lumifa::testing::get_env("USERPROFILE")), home_(lumifa::testing::get_env("HOME")) {
    set_env_wide("USERPROFILE", profile);
    set_env_wide("HOME", home);
  }
  ~HomeVariables() {
    lumifa::testing::set_env("USERPROFILE", profile_);
    lumifa::testing::set_env("HOME", home_);
  }

 private:
  std::optional<std::string> profile_, home_;
};

// Spells out the expected location without calling config_path, so that comparing the two means
// something.
fs::path config_under(const fs::path& base) { return base / ".lumifa_app" / "config.toml"; }

TEST(WindowsConfigPath, TakesTheFirstUsableHomeVariable) {
  struct Case {
    const char* name;
    // An empty optional unsets the variable, while L"" sets it to nothing; neither is usable as a
    // home folder.
    std::optional<std::wstring> profile, home;
    std::wstring base;
  };
  // USERPROFILE wins when it is usable. A surrogate without its partner has no UTF-8 form, so such
  // a value is passed over like an empty one, in favour of HOME and finally of the current folder.
  // The lone surrogates are joined on as separate characters, since in one literal the escape
  // \xDC00 would take in the a that follows it.
  const Case cases[] = {
      {"a user folder with Chinese characters and a blank", L"C:\\Users\\张 老师", L"C:\\home\\ann", L"C:\\Users\\张 老师"},
      {"a character outside the BMP (a surrogate pair)", L"C:\\Users\\\U0001F52C", std::nullopt, L"C:\\Users\\\U0001F52C"},
      {"USERPROFILE empty", L"", L"C:\\home\\ann", L"C:\\home\\ann"},
      {"USERPROFILE unset", std::nullopt, L"D:\\ann", L"D:\\ann"},
      {"USERPROFILE with an unpaired high surrogate", std::wstring(L"C:\\Users\\a") + L'\xD800', L"D:\\ann", L"D:\\ann"},
      {"USERPROFILE with an unpaired low surrogate", std::wstring(L"C:\\Users\\") + L'\xDC00' + L"a", L"D:\\ann", L"D:\\ann"},
      {"both unusable", std::wstring(1, L'\xDFFF'), L"", L"."},
      {"neither set", std::nullopt, std::nullopt, L"."},
  };
  for (const auto& c : cases) {
    HomeVariables variables(c.profile, c.home);
    // The path comparison works on UTF-16 units, so a character replaced on the way through a
    // narrow string would be noticed.
    EXPECT_EQ(config_path(), config_under(c.base)) << c.name;
  }
}

class WindowsConfig : public ::testing::Test {
 protected:
  TempDir dir;
  // Just a name at this point: the folder is not created here, so the first save or write has to
  // make it together with the config folder. It is declared before variables, which passes its
  // UTF-16 form on as USERPROFILE.
  const fs::path profile = dir.path() / u8"张 老师";
  HomeVariables variables{profile.native(), std::nullopt};
  const fs::path file = config_under(profile);
};

TEST_F(WindowsConfig, LivesInAUserFolderWithChineseCharactersAndABlank) {
  // Fatal, because the checks below would otherwise look at a file in another place.
  ASSERT_EQ(config_path(), file);
  CapturedLog log;
  ConfigStore store(kRecord);
  save_config(store);
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
  // The folder carries its real name (a code page would have mangled it into another one).
  ASSERT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  // Compares in UTF-8, which does not depend on the active code page as a narrow string would.
  EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename().u8string(), u8"张 老师");
  EXPECT_EQ(read_file(file), kRecordText) << "line feeds only, as on Linux";
  EXPECT_EQ(load_config().config, kRecord);
}

TEST_F(WindowsConfig, ReadsAFileWrittenOnLinuxAndTheOtherWayRound) {
  write_file(file, kRecordText);
  EXPECT_EQ(load_config().config, kRecord);
  write_file(file, "favorites = [\"a\"]\r\nrecent = []\r\n");
  EXPECT_EQ(load_config().config, (AppConfig{{"a"}, {}})) << "TOML allows CR LF; the next save writes LF";
  // Nothing is marked as damaged here, as CR LF is valid, so the save simply rewrites the file
  // with line feeds.
  ConfigStore store(load_config());
  save_config(store);
  EXPECT_EQ(read_file(file), "favorites = [\"a\"]\nrecent = []\n");
}

TEST_F(WindowsConfig, WorksInAFolderPastTheOldPathLimit) {
  // The loop below adds nine characters and a separator per step until the path reaches 300 UTF-16
  // units, so it is past the 260 limit before the config folder and file name are added.
  fs::path deep = profile;
  while (deep.native().size() < 300) deep /= u8"材料演示动画 课件";
  // Takes over from the fixture's variables for this test. It is destroyed first and so puts back
  // the values the fixture had set.
  HomeVariables long_home{deep.native(), std::nullopt};
  CapturedLog log;
  ConfigStore store(kRecord);
  save_config(store);
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
  // Asks config_path for the location because the fixture's file still points into the short
  // profile folder.
  EXPECT_EQ(read_file(config_path()), kRecordText);
  EXPECT_EQ(load_config().config, kRecord);

  // std::filesystem cannot walk folders this deep: clean up through the Windows API.
  using lumifa::platform::long_path;
  // RemoveDirectoryW accepts only empty folders, so the file goes first and the loop then works
  // from the innermost folder outwards, stopping at the profile folder.
  DeleteFileW(long_path(config_path()).c_str());
  for (fs::path folder = config_path().parent_path(); folder != profile; folder = folder.parent_path())
    RemoveDirectoryW(long_path(folder).c_str());
}

// Holds the file open as a virus scanner does: others may read and write it, not delete or
// replace it.
class FileLock {
 public:
  // Leaving out FILE_SHARE_DELETE makes Windows refuse to delete or rename over the file while the
  // handle is open. OPEN_EXISTING means that the file must have been written before the lock is
  // taken.
  explicit FileLock(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot lock the file");
  }
  ~FileLock() { release(); }
  // Swapping in the invalid value before closing makes a second call do nothing, so the destructor
  // can follow an explicit release without closing the handle twice.
  void release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  HANDLE handle_;
};

// The error code turns a folder that cannot be opened into an empty listing, so the answer is then
// false instead of an exception. The extension is the part after the last dot, so
// config.toml.0a1b2c3d.tmp counts.
bool holds_a_temporary_file(const fs::path& folder) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.path().extension() == ".tmp") return true;
  return false;
}

TEST_F(WindowsConfig, SaveWaitsForAScannerThatLetsGoOfTheFile) {
  write_file(file, "favorites = []\nrecent = []\n");
  // Taken before the thread starts, so the save is sure to meet a locked file.
  FileLock lock(file);
  // Let go once the save has its new content ready beside the file, i.e. while it tries.
  std::thread scanner([&] {
    while (!holds_a_temporary_file(file.parent_path())) std::this_thread::yield();
    // The temporary file is proof that the save has got as far as replacing the old one, so
    // letting go now tests its retry and not a lock that was gone beforehand.
    lock.release();
  });
  CapturedLog log;
  ConfigStore store(kRecord);
  save_config(store);
  // The thread uses lock and the fixture's path by reference, so it must end before they do.
  scanner.join();
  // A replacement that succeeds after waiting is an ordinary save and leaves no warning.
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
  EXPECT_EQ(read_file(file), kRecordText);
  EXPECT_FALSE(holds_a_temporary_file(file.parent_path()));
}

TEST(WindowsConfigSave, LogsEachFailureOnceAndLeavesTheOldFile) {
  const std::string old_text = "favorites = [\"old\"]\nrecent = []\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> arrange;
    std::function<std::string(const fs::path& file)> warning;
  };
  // Lives outside the table because one case takes the lock in arrange, and it must stay held
  // until the save below has returned.
  std::unique_ptr<FileLock> lock;
  const Case cases[] = {
      {"a read-only config.toml (the attribute)",
       [&](const fs::path& file) {
         write_file(file, old_text);
         // The attribute is set after the text is written, since a read-only file could not be
         // opened for writing.
         SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
       },
       [](const fs::path& file) { return "cannot write config " + file.string() + ": Permission denied"; }},
      {"a file in the config folder's place",
       [](const fs::path& file) { write_file(file.parent_path(), "x"); },
       [](const fs::path& file) { return "cannot create config dir " + file.parent_path().string() + ": Not a directory"; }},
      {"a folder in the file's place",
       [](const fs::path& file) { fs::create_directories(file); },
       [](const fs::path& file) { return "cannot write config " + file.string() + ": Is a directory"; }},
      {"a config.toml that stays locked",
       [&](const fs::path& file) {
         write_file(file, old_text);
         // Nobody lets go this time, so the save has to give up by itself, with the same
         // Permission denied as for the read-only attribute.
         lock = std::make_unique<FileLock>(file);
       },
       [](const fs::path& file) { return "cannot write config " + file.string() + ": Permission denied"; }},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Set before config_path is called, because the path is worked out from these variables.
    HomeVariables variables((dir.path() / u8"张 老师").native(), std::nullopt);
    const fs::path file = config_path();
    c.arrange(file);
    const std::string before = fs::is_regular_file(file) ? read_file(file) : "";

    CapturedLog log;
    ConfigStore store(kRecord);
    save_config(store);
    // Lets go after the save but before the temporary directory is cleaned up, as a locked file
    // could not be deleted. For the cases without a lock this does nothing.
    lock.reset();
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_TRUE(lines[0].ends_with("[lumifa_app_lib::app_config][WARN] " + c.warning(file))) << c.name << ": " << lines[0];
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(read_file(file), before) << c.name << ": the old content stays";
    }
    EXPECT_EQ(store.with([](const AppConfig& config) { return config; }), kRecord) << c.name << ": the record keeps the change";
    // Where a file stands in the config folder's place there is no folder to search.
    if (fs::is_directory(file.parent_path())) {
      EXPECT_FALSE(holds_a_temporary_file(file.parent_path())) << c.name;
    }
    // Windows does not delete a file that carries the read-only attribute, so it is cleared first.
    // Where config.toml does not exist the call fails, and its result is ignored.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);  // lets the temporary folder go
  }
}

}  // namespace
