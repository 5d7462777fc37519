// The configuration store's behaviour that rests on POSIX: file modes, symbolic links, the
// root user's permission override, processes killed part-way through a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "app_config/app_config.hpp"
#include "support.hpp"

using lumifa::config::AppConfig;
using lumifa::config::config_path;
using lumifa::config::ConfigStore;
using lumifa::config::load_config;
using lumifa::config::save_config;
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

TEST(ConfigPath, SkipsAHomeVariableThatIsNotUtf8) {
  ScopedEnv profile("USERPROFILE", "/users/\xff\xfe"), home("HOME", "/home/ann");
  EXPECT_EQ(config_path(), fs::path("/home/ann/.lumifa_app/config.toml"));
}

TEST(ConfigSave, ReplacesTheFileBehindALinkAndKeepsItsMode) {
  TempDir dir;
  ScopedHome home(dir.path());
  const fs::path file = home.config();
  const fs::path real = dir.path() / "dotfiles" / "lumifa.toml";
  write_file(real, "favorites = []\nrecent = []\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(file.parent_path());
  fs::create_symlink(real, file);

  ConfigStore store(kExample);
  save_config(store);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(read_file(real), "favorites = [\n    \"materials-tetrahedron\",\n    \"microscope-3d\",\n]\n\n[[recent]]\nid = \"microscope-3d\"\nopened_at = \"2026-03-01\"\n");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& folder : {file.parent_path(), real.parent_path()})
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder << ": no temporary file is left";
}

// While a damaged file cannot be moved aside (a read-only folder), no save overwrites it.
TEST(ConfigSave, WritesNothingWhileADamagedFileCannotBeKeptAside) {
  TempDir dir;
  ScopedHome home(dir.path());
  const fs::path file = home.config();
  write_file(file, "favorites = 1\n");
  ConfigStore store(load_config());
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    WithoutPermissionOverride unprivileged;
    CapturedLog log;
    save_config(store);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].ends_with("cannot keep damaged config " + file.string() + " aside: Permission denied")) << log.lines()[0];
  }
  fs::permissions(file.parent_path(), fs::perms::owner_all);
  EXPECT_EQ(read_file(file), "favorites = 1\n");
  save_config(store);
  EXPECT_EQ(read_file(file), "favorites = []\nrecent = []\n") << "kept aside once the folder is writable again";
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

// Crash safety: a save that stops part-way (disk full, quota, the process killed) must not
// cost the user the preferences that were already on disk.
class ConfigCrashSafety : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedHome home{dir.path()};
  fs::path file = home.config();
  AppConfig old_config{{"materials-tetrahedron", "microscope-3d", "mse-origin-map"}, {{"microscope-3d", "2026-03-01"}}};
  AppConfig new_config{{"fig-cutting-tool-speed", "xj-enterprise-map"},
                       {{"xj-enterprise-map", "2026-03-02"}, {"microscope-3d", "2026-03-01"}}};

  void SetUp() override {
    ConfigStore store(old_config);
    save_config(store);
    ASSERT_EQ(load_config().config, old_config);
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
  EXPECT_EQ(load_config().config, old_config);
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
    const AppConfig loaded = load_config().config;
    ASSERT_TRUE(loaded == old_config || loaded == new_config) << "round " << round << ": " << read_file(file);
  }
}

}  // namespace
