// The configuration store's behaviour that rests on POSIX: file modes, symbolic links, the
// root user's permission override, processes killed part-way through a save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <sys/sysmacros.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <chrono>
#include <random>
#include <thread>

#include <fmt/format.h>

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

// The record most saves below start from. Its text form is kExampleText, and the two must change
// together, as one test compares the saved file with that text byte for byte.
const AppConfig kExample = {{"materials-tetrahedron", "microscope-3d"}, {{"microscope-3d", "2026-03-01"}}};
// Each favourite stands on its own line with a trailing comma, and the recent entry is a table of
// its own. At 124 bytes it is longer than the old files the tests put in place first, which the
// disk-full test below relies on.
const char* const kExampleText =
    "favorites = [\n"
    "    \"materials-tetrahedron\",\n"
    "    \"microscope-3d\",\n"
    "]\n"
    "\n"
    "[[recent]]\n"
    "id = \"microscope-3d\"\n"
    "opened_at = \"2026-03-01\"\n";

// The bytes 0xFF and 0xFE occur in no valid UTF-8 text, so the USERPROFILE value cannot be used as
// a path here and the folder has to come from HOME.
TEST(ConfigPath, SkipsAHomeVariableThatIsNotUtf8) {
  ScopedEnv profile("USERPROFILE", "/users/\xff\xfe"), home("HOME", "/home/ann");
  EXPECT_EQ(config_path(), fs::path("/home/ann/.lumifa_app/config.toml"));
}

// With config.toml a link into another folder, the save has to write the link's target and leave
// the link standing. A rename onto the link's own name would turn it into a regular file and leave
// the target with its old text.
TEST(ConfigSave, ReplacesTheFileBehindALinkAndKeepsItsMode) {
  TempDir dir;
  ScopedHome home(dir.path());
  const fs::path file = home.config();
  const fs::path real = dir.path() / "dotfiles" / "lumifa.toml";
  write_file(real, "favorites = []\nrecent = []\n");
  // The mode is set by hand because a newly made file takes its mode from the umask. Only a save
  // that carries the old mode over is sure to pass the check at the end.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(file.parent_path());
  fs::create_symlink(real, file);

  ConfigStore store(kExample);
  save_config(store);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(read_file(real), "favorites = [\n    \"materials-tetrahedron\",\n    \"microscope-3d\",\n]\n\n[[recent]]\nid = \"microscope-3d\"\nopened_at = \"2026-03-01\"\n");
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // One folder holds just the link and the other just the real file, so a temporary file left in
  // either raises its count to 2.
  for (const auto& folder : {file.parent_path(), real.parent_path()})
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << folder << ": no temporary file is left";
}

// A config.toml that is (or links to) a FIFO or a device is never opened for reading, which
// would wait, nor replaced: it counts as damaged, and the first save moves the name aside and
// writes a new file in its place.
TEST(ConfigSave, KeepsANonRegularFileAsideAndNeverReplacesIt) {
  struct Case {
    const char* name;
    // Makes the node at the given path. Making a device usually needs privileges, so a false
    // result skips the case instead of failing the test.
    std::function<bool(const fs::path& node)> make;  // false: not possible here
    fs::file_type type;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& node) { return mkfifo(node.c_str(), 0600) == 0; }, fs::file_type::fifo},
      {"a character device", [](const fs::path& node) { return mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       fs::file_type::character},
  };
  for (const auto& c : cases) {
    for (const bool through_a_link : {false, true}) {
      TempDir dir;
      ScopedHome home(dir.path());
      const fs::path file = home.config();
      fs::create_directories(file.parent_path());
      // A linked node lies outside the config folder, where it can be looked at again after the
      // save. A direct one is made under another name in the same folder and then renamed to
      // config.toml.
      const fs::path node = through_a_link ? dir.path() / "node" : file.parent_path() / "kept";
      if (!c.make(node)) {
        std::cerr << c.name << " cannot be made here; skipped\n";
        continue;
      }
      if (through_a_link) fs::create_symlink(node, file);
      else fs::rename(node, file);
      // Opening a FIFO for reading blocks until a writer comes, and none ever does here. Loading
      // on another thread turns such a wait into a timeout that the next line can report.
      auto loaded = std::async(std::launch::async, [] { return load_config(); });
      ASSERT_EQ(loaded.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.name << ": loading waited on it";
      // The store takes the whole result of the load, not just its config member, so whatever the
      // load found out about the file can reach the save.
      ConfigStore store(loaded.get());
      const std::string what = std::string(c.name) + (through_a_link ? " through a link" : "");
      EXPECT_EQ(save_config(store), "") << what;
      EXPECT_EQ(read_file(file), "favorites = []\nrecent = []\n") << what;
      // symlink_status does not follow links, so this fails if config.toml is still a link, even
      // one to a regular file.
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << what;
      std::vector<fs::path> kept;
      for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with("config.toml.damaged-")) kept.push_back(entry.path());
      ASSERT_EQ(kept.size(), 1u) << what << ": the name is kept aside";
      // What is moved aside is the name itself: for a linked node the kept entry is the link,
      // otherwise it is the FIFO or device.
      EXPECT_EQ(fs::symlink_status(kept[0]).type(), through_a_link ? fs::file_type::symlink : c.type) << what;
      if (through_a_link) {
        EXPECT_EQ(fs::symlink_status(node).type(), c.type) << what << ": still there, never replaced";
      }
    }
  }
}

// Where no temporary file can be made and the disk is full, the in-place write never leaves the
// file with less than it held: the room for the new text is reserved first, or nothing changes.
TEST(ConfigSave, InPlaceNeverLeavesLessThanTheOldFile) {
  TempDir dir;
  ScopedHome home(dir.path());
  const fs::path file = home.config();
  const std::string old_text = "favorites = [\"microscope-3d\"]\nrecent = []\n";
  write_file(file, old_text);
  // Without write permission on the folder no temporary file can be made beside config.toml, which
  // leaves the in-place write as the only way to save.
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  // The size limit, the ignored signal and the dropped override apply to a whole process, so they
  // are confined to a child. The parent then reads the file under normal conditions.
  const pid_t pid = fork();
  if (pid == 0) {
    // Root passes over permission bits, so without this the read-only folder would not stop a test
    // run as root from making a temporary file.
    WithoutPermissionOverride unprivileged;
    // By default SIGXFSZ ends the process. Once it is ignored, a write past the limit fails with
    // EFBIG instead, whose text is the "File too large" expected below.
    signal(SIGXFSZ, SIG_IGN);
    // Writes past a few bytes more than the old file fail, as on a full disk.
    const rlimit limit{old_text.size() + 5, old_text.size() + 5};
    setrlimit(RLIMIT_FSIZE, &limit);
    CapturedLog log;
    ConfigStore store(kExample);
    const std::string error = save_config(store);
    // The exit status carries the verdict, since the parent does not see a failed expectation in
    // the child. _exit also runs no destructors, so the child's copies of dir and home leave alone
    // the folder that the parent still checks.
    _exit(error == "cannot write config " + file.string() + ": File too large" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save is refused with the system's text";
  // The old text is 42 bytes, the limit 47 and the new text 124. A write that simply began at the
  // start of the file would have replaced the old content before failing; here all 42 bytes must
  // still be there.
  EXPECT_EQ(read_file(file), old_text);
}

// While a damaged file cannot be moved aside (a read-only folder), no save overwrites it.
TEST(ConfigSave, WritesNothingWhileADamagedFileCannotBeKeptAside) {
  TempDir dir;
  ScopedHome home(dir.path());
  const fs::path file = home.config();
  // This is valid TOML, but favorites is a number where a list is expected, so the load counts the
  // file as damaged.
  write_file(file, "favorites = 1\n");
  ConfigStore store(load_config());
  // The folder is closed only after the load, so the damage is already known when moving the file
  // aside starts to fail.
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    // The inner scope gives the permission override back before the folder is opened again and the
    // second save runs.
    WithoutPermissionOverride unprivileged;
    CapturedLog log;
    save_config(store);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].ends_with("cannot keep damaged config " + file.string() + " aside: Permission denied")) << log.lines()[0];
  }
  fs::permissions(file.parent_path(), fs::perms::owner_all);
  EXPECT_EQ(read_file(file), "favorites = 1\n");
  // The same store saves again without a new load, so a failed attempt to move the file aside must
  // not make it forget that this is still to be done. The text written is that of an empty record,
  // as nothing was read from the damaged file.
  save_config(store);
  EXPECT_EQ(read_file(file), "favorites = []\nrecent = []\n") << "kept aside once the folder is writable again";
}

// Each case puts a different obstacle in the way of a save and expects one warning, an unchanged
// record in the store and, where there was a file, its old content.
TEST(ConfigSave, LogsEachFailureOnceAndLeavesTheOldFile) {
  const std::string old_text = "favorites = [\"old\"]\nrecent = []\n";
  struct Case {
    const char* name;
    // Runs after the home folder is set and before the save; warning then gives the end of the
    // expected log line, built from the same file path.
    std::function<void(const fs::path& home, const fs::path& file)> arrange;
    AppConfig config;
    std::function<std::string(const fs::path& file)> warning;
  };
  // The first two cases fail before the app's folder exists, the next two at config.toml itself.
  // The last fails before anything is written: in "caf\xe9" the byte 0xE9 opens a three-byte UTF-8
  // sequence that never follows, and the warning names the entry by its index, favorites[0].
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
         // A rename needs write permission on the folder only, so it would replace even this file.
         // The expected refusal means the save respects the mode of the file itself.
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
  // Lifted before any case is arranged, since root would write straight through the read-only
  // folder and file.
  WithoutPermissionOverride unprivileged;
  for (const auto& c : cases) {
    TempDir dir;
    ScopedHome home(dir.path());
    const fs::path file = home.config();
    c.arrange(dir.path(), file);
    // Stays empty where no regular file was arranged; the comparison after the save is skipped in
    // those cases too.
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
    // Reads the record through the store's own accessor, which also shows that the store still
    // works after a failed save.
    EXPECT_EQ(store.with([](const AppConfig& config) { return config; }), c.config) << c.name << ": the record is as it was";
    // In the first two cases there is no such folder to list. In the others the single entry
    // allowed is config.toml, be it a file or a folder.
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
    // Told by the inode number: a rename brings in the inode of the new file, while a write in
    // place keeps the old one.
    bool replaced;  // by a new file renamed over it, rather than written in place
    // Null where the save has to stay silent; otherwise {} stands for the path of config.toml.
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
    // Asks the system anew at each call, so the same lambda serves before and after the save. The
    // old inode cannot be reused for the temporary file, as both exist until the rename.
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
      // fmt checks format strings at compile time, so one picked from a table at run time has to
      // be wrapped in fmt::runtime.
      const std::string text = fmt::format(fmt::runtime(c.warning), file.string());
      EXPECT_TRUE(lines[0].ends_with("[lumifa_app_lib::app_config][WARN] " + text)) << lines[0];
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1) << c.name;
  }
}

class ConfigFolder : public ::testing::Test {
 protected:
  // The order matters: home is built from dir, and file from home. Members are destroyed in
  // reverse, so the home setting goes before the folder it points to.
  TempDir dir;
  ScopedHome home{dir.path()};
  fs::path file = home.config();
};

// The start-up clean-up: in the app's folder the temporary files of its writes (and those of the
// earlier "<file>.<8 hex>.tmp" names); elsewhere only what the journal recorded. Only regular
// files of those exact names, older than the process.
TEST_F(ConfigFolder, RemovesOnlyItsOwnStaleTemporaryFiles) {
  // Stands for the moment the process started. Files are dated an hour before it or a second after
  // it, so the outcome does not depend on how fast the test runs.
  const auto started = fs::file_time_type::clock::now();
  const auto before = started - std::chrono::hours(1);
  const fs::path folder = file.parent_path(), exports = dir.path() / "exports";
  struct Case {
    fs::path path;
    bool stale;  // written before the process started
    bool removed;
  };
  // Most names that stay break one rule each: upper-case digits, 15 digits instead of 16,
  // something after .tmp, 7 or 9 digits instead of 8, a "g" among them, or another file's name.
  // Four entries are to be removed, three in the app's folder and one in exports, which is the
  // count expected below.
  const Case cases[] = {
      {folder / ".lumifa-0123456789abcdef.tmp", true, true},
      {folder / "config.toml.0a1b2c3d.tmp", true, true},
      {folder / "lessons.toml.ffffffff.tmp", true, true},
      {folder / ".lumifa-0123456789abcdee.tmp", false, false},  // a save in another copy of the app, running now
      {folder / "config.toml.12345678.tmp", false, false},
      {folder / ".lumifa-0123456789ABCDEF.tmp", true, false},
      {folder / ".lumifa-0123456789abcde.tmp", true, false},
      {folder / ".lumifa-0123456789abcdef.tmp.bak", true, false},
      {folder / "config.toml.tmp", true, false},
      {folder / "config.toml.1234567.tmp", true, false},
      {folder / "config.toml.123456789.tmp", true, false},
      {folder / "config.toml.1234567g.tmp", true, false},
      {folder / "notes.toml.12345678.tmp", true, false},
      {folder / "notes.txt", true, false},
      // In a folder of the user's, what the journal names, and only that.
      {exports / ".lumifa-00000000000000aa.tmp", true, true},
      {exports / ".lumifa-00000000000000ab.tmp", true, false},  // not recorded
      {exports / ".lumifa-00000000000000ac.tmp", false, false},
      {exports / "chart.png", true, false},
  };
  write_file(file, kExampleText);
  for (const auto& c : cases) {
    write_file(c.path, "x");
    fs::last_write_time(c.path, c.stale ? before : started + std::chrono::seconds(1));
  }
  // Neither a folder nor a link of the pattern is a file this code wrote.
  fs::create_directories(folder / ".lumifa-000000000000000a.tmp");
  // Dated as stale, so that its being a folder, and not its age, is what keeps it.
  fs::last_write_time(folder / ".lumifa-000000000000000a.tmp", before);
  write_file(dir.path() / "elsewhere", "keep");
  fs::create_symlink(dir.path() / "elsewhere", folder / ".lumifa-000000000000000b.tmp");
  fs::create_symlink(dir.path() / "elsewhere", exports / ".lumifa-000000000000000c.tmp");
  // Of the five entries only the first is removed. The second is too new, the third is a link and
  // chart.png does not have the name of a temporary file. The last has lost its ".tmp" and its
  // line end, so it must not be completed to the existing file ending in ab.tmp.
  write_file(lumifa::config::temporaries_journal(),
             (exports / ".lumifa-00000000000000aa.tmp").string() + "\n" + (exports / ".lumifa-00000000000000ac.tmp").string() + "\n" +
                 (exports / ".lumifa-000000000000000c.tmp").string() + "\n" + (exports / "chart.png").string() + "\n" +
                 (exports / ".lumifa-00000000000000ab").string());  // cut short while being written

  CapturedLog log;
  EXPECT_EQ(lumifa::config::remove_stale_temp_files(started), 4u);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(c.path), !c.removed) << c.path;
  EXPECT_TRUE(fs::is_directory(folder / ".lumifa-000000000000000a.tmp"));
  EXPECT_TRUE(fs::is_symlink(folder / ".lumifa-000000000000000b.tmp"));
  EXPECT_TRUE(fs::is_symlink(exports / ".lumifa-000000000000000c.tmp"));
  // Had the clean-up followed one of the links, this file would have been removed or changed.
  EXPECT_EQ(read_file(dir.path() / "elsewhere"), "keep");
  EXPECT_EQ(read_file(file), kExampleText);
  EXPECT_FALSE(fs::exists(lumifa::config::temporaries_journal())) << "the journal goes with the start that read it";
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines().at(0).ends_with("[INFO] removed 4 stale temporary file(s) of unfinished writes")) << log.lines().at(0);

  EXPECT_EQ(lumifa::config::remove_stale_temp_files(started), 0u) << "nothing left to remove";
  EXPECT_EQ(log.lines().size(), 1u) << "and nothing to say";
  fs::remove_all(folder);
  EXPECT_EQ(lumifa::config::remove_stale_temp_files(started), 0u) << "no folder yet";
}

// A file that changes under the save (another program replacing it by a link loop, for one)
// makes looking at it fail: a warning, never an exception that would poison the store's lock.
TEST_F(ConfigFolder, AFileChangingUnderTheSaveNeverPoisonsTheStore) {
  // This style runs the test binary afresh for the child instead of going on from a bare fork,
  // which is unreliable once threads are in play.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The body runs in a child process, so an escaped exception or a crash shows as a wrong exit
  // instead of ending the whole test run. Code 0 means that after three seconds of saving the
  // store could still be entered and held kExample.
  EXPECT_EXIT(
      {
        const fs::path folder = file.parent_path();
        fs::create_directories(folder);
        std::atomic<bool> stop = false;
        std::thread flipper([&] {
          // Each round uses new names for its two files, then renames them over config.toml. The
          // name thus switches from a regular file to a looping link in one step and can change
          // between any two looks the save takes at it.
          for (int i = 0; !stop; ++i) {
            const fs::path regular = folder / ("r" + std::to_string(i)), loop = folder / ("l" + std::to_string(i));
            write_file(regular, kExampleText);
            std::error_code ignored;
            fs::rename(regular, file, ignored);
            fs::create_symlink("config.toml", loop, ignored);  // named config.toml, it points at itself
            // The link's target is resolved in the link's own folder, so only under its final name
            // does it lead to itself; following it then fails with ELOOP.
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

// Crash safety: a save that stops part-way (disk full, quota, the process killed) must not
// cost the user the preferences that were already on disk.
class ConfigCrashSafety : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedHome home{dir.path()};
  fs::path file = home.config();
  // Differs from new_config in favourites and in recent entries, so a file mixed from both would
  // equal neither.
  AppConfig old_config{{"materials-tetrahedron", "microscope-3d", "mse-origin-map"}, {{"microscope-3d", "2026-03-01"}}};
  AppConfig new_config{{"fig-cutting-tool-speed", "xj-enterprise-map"},
                       {{"xj-enterprise-map", "2026-03-02"}, {"microscope-3d", "2026-03-01"}}};

  // Puts the old record on disk by a normal save and reads it back. If that fails, the fatal
  // assertion keeps the test body from running on a false start.
  void SetUp() override {
    ConfigStore store(old_config);
    save_config(store);
    ASSERT_EQ(load_config().config, old_config);
  }

  // Runs `body` in a child process and returns its wait status.
  static int in_child(const std::function<void()>& body) {
    // A body that returns counts as success; one that wants to report a failure calls _exit
    // itself. The caller gets the raw status and has to take it apart with WIFEXITED and
    // WEXITSTATUS.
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
    // The new text passes 40 bytes within its first favourite: the opening line takes 14 and the
    // next one 30, which makes 44. The write therefore stops with part of the text already out.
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
  // The fixed seed gives the same row of delays in each run, though where a save is hit still
  // depends on the scheduler.
  std::mt19937 random(7);
  for (int round = 0; round < 100; ++round) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Saves the two records in turn until it is killed, so nearly every moment falls within some
      // save. The loop has no exit of its own.
      ConfigStore a(new_config), b(old_config);
      for (;;) {
        save_config(a);
        save_config(b);
      }
    }
    // Waits 200 to 3199 microseconds, which spreads the kills over the child's start and different
    // steps of a save.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + random() % 3000));
    kill(pid, SIGKILL);
    // Once the child has been reaped it can write no more, so the load below sees a file at rest.
    waitpid(pid, nullptr, 0);
    const AppConfig loaded = load_config().config;
    // Either record will do, as the kill may come before or after a rename; a cut-off or empty
    // file matches neither.
    ASSERT_TRUE(loaded == old_config || loaded == new_config) << "round " << round << ": " << read_file(file);
  }
  // The killed saves' temporary files go at the next start, and nothing else does.
  lumifa::config::remove_stale_temp_files(fs::file_time_type::clock::now() + std::chrono::seconds(1));
  // The cutoff passed above lies a second ahead, so even a temporary file from the last round
  // counts as older than the process. Only config.toml may remain.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
  const AppConfig after = load_config().config;
  EXPECT_TRUE(after == old_config || after == new_config);
}

}  // namespace
