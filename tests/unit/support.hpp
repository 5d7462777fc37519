// Helpers shared by the host's unit tests: real temporary folders, environment variables set for
// one test, a captured logger, and running without the root user's permission override.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "logging/log.hpp"
#include "platform/files.hpp"

// Temporary folders, environment variables and permissions work differently per system.
#ifdef _WIN32
#include "support_win.hpp"
#else
#include "support_posix.hpp"
#endif

namespace lumifa::testing {

namespace fs = std::filesystem;

/// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir() : path_(make_temp_dir()) {}
  ~TempDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Never throws: a destructor that throws ends the whole test run.
    for (fs::recursive_directory_iterator it(path_, ignored), end; it != end; it.increment(ignored))
      if (it->is_directory(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

/// Sets (or with nullopt unsets) an environment variable until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name), old_(get_env(name)) {
    set_env(name, value);
  }
  ~ScopedEnv() { set_env(name_.c_str(), old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

/// The home folder of the config file for one test: HOME is the folder, USERPROFILE unset.
class ScopedHome {
 public:
  explicit ScopedHome(const fs::path& home)
      : profile_("USERPROFILE", std::nullopt), home_("HOME", home.string()), config_(home / ".lumifa_app" / "config.toml") {}
  const fs::path& config() const { return config_; }

 private:
  ScopedEnv profile_, home_;
  fs::path config_;
};

/// Installs a logger that keeps its lines in memory, until the end of the scope.
class CapturedLog {
 public:
  CapturedLog() {
    auto logger = std::make_shared<log::Logger>();
    logger->add(std::make_unique<Capture>(state_));
    log::install(std::move(logger));
  }
  ~CapturedLog() { log::install(nullptr); }
  std::vector<std::string> lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
  };
  struct Capture final : log::Sink {
    explicit Capture(std::shared_ptr<State> s) : state(std::move(s)) {}
    void write(log::Level, std::string_view line) override {
      std::lock_guard lock(state->mutex);
      state->lines.emplace_back(line);
    }
    std::shared_ptr<State> state;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace lumifa::testing
