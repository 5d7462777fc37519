// The single instance on Linux: which starts find the running one (the same folders, by any
// path), which run on their own, and where the endpoint lives (only in a folder no one else can
// enter), including what a crashed holder leaves behind.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "shell/shell.hpp"
#include "support_posix.hpp"

namespace fs = std::filesystem;
using lumifa::shell::claim_single_instance;

namespace {

constexpr std::string_view kId = "app.lumifa.Test";

// A home with its two app folders, and a private runtime folder and temporary folder for the
// endpoint, all under one fresh folder.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = lumifa::testing::make_temp_dir();
    fs::create_directories(root_ / "run");
    fs::create_directories(root_ / "tmp");
    chmod((root_ / "run").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    fs::remove_all(root_);
  }
  // The config and data folders; their parents exist before the claim, as in the app (the
  // home, and the data folder's parent, made with the log folder).
  std::vector<fs::path> scope(const fs::path& home) const {
    fs::create_directories(home / ".local/share");
    return {home / ".config-folder", home / ".local/share/app"};
  }
  std::vector<fs::path> endpoints(const fs::path& folder) const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path());
    return out;
  }

  fs::path root_;
};

// Serves the holder's main context until `done` or two seconds pass.
template <class Done>
bool serve_until(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  return done();
}

TEST_F(SingleInstanceTest, SecondStartsFindTheHolderForTheSameFoldersByAnyPath) {
  const fs::path home = root_ / "home";
  fs::create_directories(home);
  fs::create_directory_symlink(home, root_ / "linked-home");
  fs::create_directories(root_ / "other");
  const struct {
    const char* what;
    fs::path home;
    bool finds_holder;
  } cases[] = {
      {"the same home", home, true},
      {"the same home through a link", root_ / "linked-home", true},
      {"the same home spelled with ..", root_ / "other/../home", true},
      {"another home", root_ / "other", false},
  };
  auto holder = claim_single_instance(kId, scope(home));
  ASSERT_NE(holder, nullptr);
  for (const auto& folder : scope(home)) fs::create_directories(folder);  // made once the holder runs
  int asked = 0;
  holder->on_activate([&asked] { ++asked; });
  for (const auto& c : cases) {
    const int before = asked;
    auto second = claim_single_instance(kId, scope(c.home));
    EXPECT_EQ(second == nullptr, c.finds_holder) << c.what;
    EXPECT_EQ(serve_until([&] { return asked > before; }), c.finds_holder) << c.what;
  }
}

TEST_F(SingleInstanceTest, TheEndpointIsAPrivateSocketThatGoesWithItsHolder) {
  const fs::path run = root_ / "run";
  {
    auto holder = claim_single_instance(kId, scope(root_ / "home"));
    ASSERT_NE(holder, nullptr);
    const auto files = endpoints(run);
    ASSERT_EQ(files.size(), 2u);  // the socket and its lock
    for (const auto& file : files) {
      struct stat info {};
      ASSERT_EQ(lstat(file.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, geteuid());
      EXPECT_EQ(info.st_mode & 077, 0u) << file;
    }
  }
  EXPECT_TRUE(endpoints(run).empty());
}

TEST_F(SingleInstanceTest, ARuntimeFolderOpenToOthersIsPassedOverForAPrivateOneOfItsOwn) {
  const fs::path run = root_ / "run";
  chmod(run.c_str(), 0777);
  auto holder = claim_single_instance(kId, scope(root_ / "home"));
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(endpoints(run).empty());
  const fs::path own = root_ / "tmp" / (std::string(kId) + "-" + std::to_string(geteuid()));
  struct stat info {};
  ASSERT_EQ(lstat(own.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(endpoints(own).size(), 2u);
  EXPECT_EQ(claim_single_instance(kId, scope(root_ / "home")), nullptr);  // and is found there
}

TEST_F(SingleInstanceTest, WithNoPrivateFolderAnywhereEveryStartRunsOnItsOwn) {
  chmod((root_ / "run").c_str(), 0777);
  const fs::path own = root_ / "tmp" / (std::string(kId) + "-" + std::to_string(geteuid()));
  fs::create_directory(own);
  chmod(own.c_str(), 0777);  // made by someone else first, as far as the app can tell
  auto first = claim_single_instance(kId, scope(root_ / "home"));
  auto second = claim_single_instance(kId, scope(root_ / "home"));
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_TRUE(endpoints(own).empty());
}

TEST_F(SingleInstanceTest, ASocketLeftByACrashedHolderDoesNotStopTheNextStart) {
  std::vector<fs::path> left;
  {
    auto holder = claim_single_instance(kId, scope(root_ / "home"));
    ASSERT_NE(holder, nullptr);
    left = endpoints(root_ / "run");
    // Keep copies: what a holder killed before it could clean up leaves at those names.
    for (const auto& file : left) fs::rename(file, file.string() + ".kept");
  }
  for (const auto& file : left) fs::rename(file.string() + ".kept", file);
  ASSERT_EQ(endpoints(root_ / "run").size(), 2u);
  auto next = claim_single_instance(kId, scope(root_ / "home"));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(claim_single_instance(kId, scope(root_ / "home")), nullptr);  // and it answers there
}

}  // namespace
