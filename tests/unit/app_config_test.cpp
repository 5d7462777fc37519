#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "app_config/app_config.hpp"
#include "support.hpp"

using lumifa::config::AppConfig;
using lumifa::config::config_path;
using lumifa::config::ConfigStore;
using lumifa::config::load_config;
using lumifa::config::parse_config;
using lumifa::config::RecentAnim;
using lumifa::config::save_config;
using lumifa::config::serialize_config;
using lumifa::testing::CapturedLog;
using lumifa::testing::read_file;
using lumifa::testing::ScopedEnv;
using lumifa::testing::ScopedHome;
using lumifa::testing::TempDir;
using lumifa::testing::WithoutPermissionOverride;
using lumifa::testing::write_file;
namespace fs = std::filesystem;

namespace {

const AppConfig kExample = {{"materials-tetrahedron", "microscope-3d"}, {{"microscope-3d", "2026-03-01"}}};
const char* const kExampleText =
    "favorites = [\n"
    "    \"materials-tetrahedron\",\n"
    "    \"microscope-3d\",\n"
    "]\n"
    "\n"
    "[[recent]]\n"
    "id = \"microscope-3d\"\n"
    "opened_at = \"2026-03-01\"\n";

TEST(ConfigPath, TakesTheFirstUsableHomeVariable) {
  struct Case {
    std::optional<std::string> userprofile, home;
    const char* base;
  };
  const Case cases[] = {
      {"/users/ann", "/home/ann", "/users/ann"},
      {"", "/home/ann", "/home/ann"},
      {std::nullopt, "/home/ann", "/home/ann"},
      {"/users/\xff\xfe", "/home/ann", "/home/ann"},  // not valid UTF-8
      {std::nullopt, "", "."},
      {std::nullopt, std::nullopt, "."},
      {"/users/文档", std::nullopt, "/users/文档"},
  };
  for (const auto& c : cases) {
    ScopedEnv profile("USERPROFILE", c.userprofile), home("HOME", c.home);
    EXPECT_EQ(config_path(), fs::path(c.base) / ".lumifa_app" / "config.toml") << "base " << c.base;
  }
}

TEST(ConfigFile, IsWrittenInTheExactLayout) {
  struct Case {
    AppConfig config;
    const char* text;
  };
  const Case cases[] = {
      {{}, "favorites = []\nrecent = []\n"},
      {{{"microscope-3d"}, {}}, "favorites = [\"microscope-3d\"]\nrecent = []\n"},
      {kExample, kExampleText},
      {{{}, {{"a", "2026-01-02"}, {"b", "2026-01-01"}}},
       "favorites = []\n\n[[recent]]\nid = \"a\"\nopened_at = \"2026-01-02\"\n\n[[recent]]\nid = \"b\"\nopened_at = \"2026-01-01\"\n"},
      {{{"q\"uote", "back\\slash", "tab\tnl\ncr\r", "\x01\x1f\x7f", "\b\f", "中文"}, {}},
       "favorites = [\n    \"q\\\"uote\",\n    \"back\\\\slash\",\n    \"tab\\tnl\\ncr\\r\",\n    \"\\u0001\\u001F\\u007F\",\n"
       "    \"\\b\\f\",\n    \"中文\",\n]\nrecent = []\n"},
  };
  for (const auto& c : cases) {
    const auto out = serialize_config(c.config);
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.text, c.text);
  }
}

TEST(ConfigFile, ReadsBackWhateverItWrites) {
  std::string every_byte;
  for (int c = 1; c < 0x80; ++c) every_byte += static_cast<char>(c);
  const std::vector<std::string> ids = {
      "", "microscope-3d", "\"", "\\", "\\\"", "\"\"\"", "'''", "a\0b", every_byte, "材料关系四面体", "🔬 emoji", "café § 、。《》﹏ \xef\xbb\xbe", "\xc2\x80", "\xef\xbf\xbf",
      "[[recent]]\nid = \"x\"", "# not a comment", std::string(5000, 'x'),
  };
  AppConfig config;
  for (const auto& id : ids) {
    config.favorites.push_back(id);
    config.recent.push_back({id, id + "-date"});
  }
  config.favorites[7] = std::string("a\0b", 3);
  for (const AppConfig& c : {config, AppConfig{}, AppConfig{{ids[2]}, {}}, AppConfig{{}, {{ids[3], ids[4]}}}}) {
    const auto out = serialize_config(c);
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(parse_config(out.text), c) << out.text;
  }
}

TEST(ConfigFile, RefusesToWriteTextThatIsNotUtf8) {
  const AppConfig cases[] = {
      {{"ok", "bad\xff"}, {}},
      {{}, {{"\xc0\xaf", "2026-01-01"}}},        // an overlong "/"
      {{}, {{"ok", "\xed\xa0\x80"}}},            // a UTF-16 surrogate
      {{"\xf4\x90\x80\x80"}, {}},                // past U+10FFFF
      {{"cut \xe4\xb8"}, {}},                    // a sequence cut short
  };
  for (const auto& c : cases) {
    const auto out = serialize_config(c);
    EXPECT_NE(out.error, "");
    EXPECT_EQ(out.text, "");
  }
  EXPECT_EQ(serialize_config({{"bad\xff"}, {}}).error, "favorites[0] is not valid UTF-8");
  EXPECT_EQ(serialize_config({{}, {{"ok", "x"}, {"ok", "\xff"}}}).error, "recent[1].opened_at is not valid UTF-8");
}

class ConfigOnDisk : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedHome home{dir.path()};
  fs::path file = home.config();
};

TEST_F(ConfigOnDisk, LoadsWhatTheFileHolds) {
  struct Case {
    const char* name;
    std::string text;
    AppConfig expected;
  };
  const Case cases[] = {
      {"the written layout", kExampleText, kExample},
      {"an empty file", "", {}},
      {"an extra top-level key", "theme = \"dark\"\n" + std::string(kExampleText), kExample},
      {"extra keys in a recent entry", "[[recent]]\nid = \"a\"\nopened_at = \"b\"\npinned = true\n", {{}, {{"a", "b"}}}},
      {"inline tables and any spacing", "recent=[{id='a',opened_at='x'}]\nfavorites=['q']", {{"q"}, {{"a", "x"}}}},
      {"unchecked values", "favorites = [\"nope\", \"nope\"]\n" + std::string(12, ' ') + "\n" + [] {
         std::string t;
         for (int i = 0; i < 12; ++i) t += "[[recent]]\nid = \"r" + std::to_string(i) + "\"\nopened_at = \"whenever\"\n";
         return t;
       }(),
       [] {
         AppConfig c{{"nope", "nope"}, {}};
         for (int i = 0; i < 12; ++i) c.recent.push_back({"r" + std::to_string(i), "whenever"});
         return c;
       }()},
      {"only favorites", "favorites = [\"microscope-3d\"]\n", {{"microscope-3d"}, {}}},
      {"non-ASCII text in strings and comments",
       "# 收藏与最近：§ 《目录》\nfavorites = [\"café\", \"、。《》\", 'Ωμέγα', \"\xef\xbb\xbe\"] # ﹏\n", {{"café", "、。《》", "Ωμέγα", "\xef\xbb\xbe"}, {}}},
      {"a byte-order mark", "\xef\xbb\xbf" "favorites = [\"a\"]\n", {{"a"}, {}}},
      // Every rejection gives the empty record, favourites included.
      {"a recent entry without opened_at", "favorites = [\"a\"]\n[[recent]]\nid = \"a\"\n", {}},
      {"a recent entry without id", "favorites = [\"a\"]\n[[recent]]\nopened_at = \"x\"\n", {}},
      {"opened_at as a TOML date", "favorites = [\"a\"]\n[[recent]]\nid = \"a\"\nopened_at = 2026-03-01\n", {}},
      {"an id that is a number", "[[recent]]\nid = 5\nopened_at = \"x\"\n", {}},
      {"favorites not an array", "favorites = \"a\"\n", {}},
      {"favorites holding a number", "favorites = [\"a\", 1]\n", {}},
      {"favorites as a table", "[favorites]\na = 1\n", {}},
      {"recent holding strings", "favorites = [\"a\"]\nrecent = [\"a\"]\n", {}},
      {"recent as a table", "[recent]\nid = \"a\"\nopened_at = \"x\"\n", {}},
      {"a key given twice", "favorites = [\"a\"]\nfavorites = [\"b\"]\n", {}},
      {"bad syntax", "favorites = [\"a\"\n", {}},
      {"not UTF-8", "favorites = [\"caf\xe9\"]\n", {}},
      {"a NUL byte", std::string("favorites = [\"a\"]\n\0", 19), {}},
      // Characters that toml++ 3.3 mistakes for impossible where it tests for whitespace.
      {"U+FEFE after a bare key", "favorites = []\nff\xef\xbb\xbe", {}},
      {"U+00A7 after a quoted key", "\"favorites\"\xc2\xa7= []\n", {}},
      {"U+3001 after a value", "favorites = [\"a\"]\xe3\x80\x81\n", {}},
      {"U+00A7 after a line-ending backslash", "favorites = [\"\"\"\\\n \xc2\xa7\"\"\"]\n", {{"\xc2\xa7"}, {}}},
  };
  CapturedLog log;
  for (const auto& c : cases) {
    write_file(file, c.text);
    EXPECT_EQ(load_config(), c.expected) << c.name;
    EXPECT_EQ(read_file(file), c.text) << c.name << ": loading leaves the file as it was";
  }
  EXPECT_EQ(log.lines(), std::vector<std::string>{}) << "loading logs nothing";
}

TEST_F(ConfigOnDisk, LoadsTheEmptyRecordWithoutAReadableFile) {
  EXPECT_EQ(load_config(), AppConfig{}) << "no file";
  EXPECT_FALSE(fs::exists(file.parent_path())) << "loading creates nothing";
  fs::create_directories(file);
  EXPECT_EQ(load_config(), AppConfig{}) << "a folder in the file's place";
}

TEST_F(ConfigOnDisk, SavesTheRecordAndCreatesTheFolder) {
  CapturedLog log;
  write_file(dir.path() / "unrelated", "x");
  ConfigStore store(kExample);
  save_config(store);
  EXPECT_EQ(read_file(file), kExampleText);

  store.with([](AppConfig& c) { c = {{"a"}, {}}; });
  save_config(store);
  EXPECT_EQ(read_file(file), "favorites = [\"a\"]\nrecent = []\n") << "the whole file is replaced";
  EXPECT_EQ(load_config(), (AppConfig{{"a"}, {}}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST_F(ConfigOnDisk, ReplacesTheFileBehindALinkAndKeepsItsMode) {
  const fs::path real = dir.path() / "dotfiles" / "lumifa.toml";
  write_file(real, "favorites = []\nrecent = []\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(file.parent_path());
  fs::create_symlink(real, file);

  ConfigStore store(kExample);
  save_config(store);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(read_file(real), kExampleText);
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& folder : {file.parent_path(), real.parent_path()})
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder << ": no temporary file is left";
}

TEST_F(ConfigOnDisk, ReplacesAFileWithExtraKeys) {
  write_file(file, "theme = \"dark\"\n" + std::string(kExampleText));
  ConfigStore store(load_config());
  save_config(store);
  EXPECT_EQ(read_file(file), kExampleText);
}

TEST(ConfigSave, LogsEachFailureOnceAndLeavesTheOldFile) {
  const std::string old_text = "favorites = [\"old\"]\nrecent = []\n";
  struct Case {
    const char* name;
    std::function<void(const fs::path& home, const fs::path& file)> arrange;
    AppConfig config;
    std::function<std::string(const fs::path& file)> warning;
  };
  const Case cases[] = {
      {"read-only home folder",
       [](const fs::path& home, const fs::path&) { fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec); },
       kExample, [](const fs::path& file) { return "cannot create config dir " + file.parent_path().string() + ": Permission denied"; }},
      {"a file in the folder's place",
       [](const fs::path& home, const fs::path&) { write_file(home / ".lumifa_app", "x"); },
       kExample, [](const fs::path& file) { return "cannot create config dir " + file.parent_path().string() + ": Not a directory"; }},
      {"read-only file",
       [&](const fs::path&, const fs::path& file) {
         write_file(file, old_text);
         fs::permissions(file, fs::perms::owner_read);
       },
       kExample, [](const fs::path& file) { return "cannot write config " + file.string() + ": Permission denied"; }},
      {"a folder in the file's place",
       [](const fs::path&, const fs::path& file) { fs::create_directories(file); },
       kExample, [](const fs::path& file) { return "cannot write config " + file.string() + ": Is a directory"; }},
      {"a record that is not UTF-8",
       [&](const fs::path&, const fs::path& file) { write_file(file, old_text); },
       {{"caf\xe9"}, {}}, [](const fs::path&) { return std::string("cannot serialize config: favorites[0] is not valid UTF-8"); }},
  };
  WithoutPermissionOverride unprivileged;
  for (const auto& c : cases) {
    TempDir dir;
    ScopedHome home(dir.path());
    const fs::path file = home.config();
    c.arrange(dir.path(), file);
    const std::string before = fs::is_regular_file(file) ? read_file(file) : "";

    CapturedLog log;
    ConfigStore store(c.config);
    save_config(store);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_TRUE(lines[0].ends_with("[lumifa_app_lib::app_config][WARN] " + c.warning(file))) << c.name << ": " << lines[0];
    if (fs::is_regular_file(file)) {
      EXPECT_EQ(read_file(file), before) << c.name << ": the old content stays";
    }
    EXPECT_EQ(store.with([](const AppConfig& config) { return config; }), c.config) << c.name << ": the record keeps the change";
    if (fs::is_directory(file.parent_path())) {
      for (const auto& entry : fs::directory_iterator(file.parent_path()))
        EXPECT_EQ(entry.path(), file) << c.name << ": no temporary file is left";
    }
  }
}

TEST(ConfigSave, WritesInPlaceWhereTheFolderAllowsNoNewFile) {
  const auto mode = fs::perms::owner_read | fs::perms::owner_write;
  struct Case {
    const char* name;
    bool folder_writable;
    bool replaced;  // by a new file renamed over it, rather than written in place
    const char* warning;
  };
  const Case cases[] = {
      {"a writable folder", true, true, nullptr},
      {"a read-only folder", false, false,
       "cannot create a temporary file beside {}: Permission denied; wrote the file in place, which is not crash-safe"},
  };
  WithoutPermissionOverride unprivileged;
  for (const auto& c : cases) {
    TempDir dir;
    ScopedHome home(dir.path());
    const fs::path file = home.config();
    write_file(file, "favorites = [\"old\"]\nrecent = []\n");
    fs::permissions(file, mode);
    const auto inode = [&] {
      struct stat info {};
      stat(file.c_str(), &info);
      return info.st_ino;
    };
    const auto before = inode();
    if (!c.folder_writable) fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);

    CapturedLog log;
    ConfigStore store(kExample);
    save_config(store);
    EXPECT_EQ(read_file(file), kExampleText) << c.name;
    EXPECT_EQ(inode() != before, c.replaced) << c.name;
    EXPECT_EQ(fs::status(file).permissions(), mode) << c.name;
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), c.warning ? 1u : 0u) << c.name;
    if (c.warning) {
      const std::string text = fmt::format(fmt::runtime(c.warning), file.string());
      EXPECT_TRUE(lines[0].ends_with("[lumifa_app_lib::app_config][WARN] " + text)) << lines[0];
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1) << c.name;
  }
}

TEST_F(ConfigOnDisk, RemovesOnlyItsOwnStaleTemporaryFiles) {
  const auto started = fs::file_time_type::clock::now();
  const auto before = started - std::chrono::hours(1);
  const fs::path folder = file.parent_path();
  struct Case {
    const char* name;
    bool stale;  // written before the process started
    bool removed;
  };
  const Case cases[] = {
      {"config.toml.0a1b2c3d.tmp", true, true},
      {"config.toml.ffffffff.tmp", true, true},
      {"config.toml.12345678.tmp", false, false},  // a save in another copy of the app, running now
      {"config.toml.tmp", true, false},
      {"config.toml.1234567.tmp", true, false},
      {"config.toml.123456789.tmp", true, false},
      {"config.toml.ABCDEF12.tmp", true, false},
      {"config.toml.1234567g.tmp", true, false},
      {"lessons.toml.12345678.tmp", true, false},
      {"config.toml.12345678.tmp.bak", true, false},
      {"notes.txt", true, false},
  };
  write_file(file, kExampleText);
  for (const auto& c : cases) {
    write_file(folder / c.name, "x");
    fs::last_write_time(folder / c.name, c.stale ? before : started + std::chrono::seconds(1));
  }
  // Neither a folder nor a link of the pattern is a file this code wrote.
  fs::create_directories(folder / "config.toml.0000000a.tmp");
  fs::last_write_time(folder / "config.toml.0000000a.tmp", before);
  write_file(dir.path() / "elsewhere", "keep");
  fs::create_symlink(dir.path() / "elsewhere", folder / "config.toml.0000000b.tmp");

  CapturedLog log;
  EXPECT_EQ(lumifa::config::remove_stale_temp_files(started), 2u);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder / "config.toml.0000000a.tmp"));
  EXPECT_TRUE(fs::is_symlink(folder / "config.toml.0000000b.tmp"));
  EXPECT_EQ(read_file(dir.path() / "elsewhere"), "keep");
  EXPECT_EQ(read_file(file), kExampleText);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines().at(0).ends_with("[INFO] removed 2 stale temporary config file(s) from " + folder.string())) << log.lines().at(0);

  EXPECT_EQ(lumifa::config::remove_stale_temp_files(started), 0u) << "nothing left to remove";
  EXPECT_EQ(log.lines().size(), 1u) << "and nothing to say";
  fs::remove_all(folder);
  EXPECT_EQ(lumifa::config::remove_stale_temp_files(started), 0u) << "no folder yet";
}

// A file that changes under the save (another program replacing it by a link loop, for one)
// makes looking at it fail: a warning, never an exception that would poison the store's lock.
TEST_F(ConfigOnDisk, AFileChangingUnderTheSaveNeverPoisonsTheStore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const fs::path folder = file.parent_path();
        fs::create_directories(folder);
        std::atomic<bool> stop = false;
        std::thread flipper([&] {
          for (int i = 0; !stop; ++i) {
            const fs::path regular = folder / ("r" + std::to_string(i)), loop = folder / ("l" + std::to_string(i));
            write_file(regular, kExampleText);
            std::error_code ignored;
            fs::rename(regular, file, ignored);
            fs::create_symlink("config.toml", loop, ignored);  // named config.toml, it points at itself
            fs::rename(loop, file, ignored);
          }
        });
        CapturedLog log;
        ConfigStore store(kExample);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) save_config(store);
        stop = true;
        flipper.join();
        std::exit(store.with([](const AppConfig& c) { return c == kExample; }) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConfigStoreLock, StopsTheProcessOnceAHolderFailed) {
  ConfigStore store;
  EXPECT_THROW(store.with([](AppConfig&) -> int { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_DEATH(store.with([](AppConfig&) { return 0; }), "config lock poisoned");
}

// Crash safety: a save that stops part-way (disk full, quota, the process killed) must not
// cost the user the preferences that were already on disk.
class ConfigCrashSafety : public ConfigOnDisk {
 protected:
  AppConfig old_config{{"materials-tetrahedron", "microscope-3d", "mse-origin-map"}, {{"microscope-3d", "2026-03-01"}}};
  AppConfig new_config{{"fig-cutting-tool-speed", "xj-enterprise-map"},
                       {{"xj-enterprise-map", "2026-03-02"}, {"microscope-3d", "2026-03-01"}}};

  void SetUp() override {
    ConfigStore store(old_config);
    save_config(store);
    ASSERT_EQ(load_config(), old_config);
  }

  // Runs `body` in a child process and returns its wait status.
  static int in_child(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
      body();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
};

TEST_F(ConfigCrashSafety, AWriteThatFailsPartWayKeepsTheOldFile) {
  // The file-size limit makes the write fail after 40 bytes, as a full disk does.
  const int status = in_child([this] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{40, 40};
    setrlimit(RLIMIT_FSIZE, &limit);
    CapturedLog log;
    ConfigStore store(new_config);
    save_config(store);
    const auto lines = log.lines();
    _exit(lines.size() == 1 && lines[0].find("cannot write config ") != std::string::npos ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child logs one write warning";
  EXPECT_EQ(load_config(), old_config);
}

TEST_F(ConfigCrashSafety, AProcessKilledWhileSavingLeavesAWholeFile) {
  std::mt19937 random(7);
  for (int round = 0; round < 100; ++round) {
    const pid_t pid = fork();
    if (pid == 0) {
      ConfigStore a(new_config), b(old_config);
      for (;;) {
        save_config(a);
        save_config(b);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const AppConfig loaded = load_config();
    ASSERT_TRUE(loaded == old_config || loaded == new_config) << "round " << round << ": " << read_file(file);
  }
  // The killed saves' temporary files go at the next start, and nothing else does.
  lumifa::config::remove_stale_temp_files(fs::file_time_type::clock::now() + std::chrono::seconds(1));
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
  EXPECT_TRUE(load_config() == old_config || load_config() == new_config);
}

}  // namespace
