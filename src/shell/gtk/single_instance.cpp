// One running instance per user's files (Linux). The instance listens on a Unix socket file in a
// folder only the user can enter (the runtime folder, or a private folder in the temporary
// folder), named after the real folders it writes to: their device and inode, so another path to
// the same files (a linked home) finds the same instance. A lock file beside the socket tells a
// live holder from a socket a crash left behind, and both ends check that the other runs as the
// same user: no one else can raise the window or keep the app from starting.
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "shell/shell.hpp"

namespace lumifa::shell {
namespace {

namespace fs = std::filesystem;

// FNV-1a: a name that stays the same from one build to the next.
std::uint64_t stable_hash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

// A real folder (not a link) of this user that no one else may enter.
bool private_folder(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

// The runtime folder when it is private; otherwise <temporary folder>/<identifier>-<uid>, made
// private. None when neither is (someone else made the fallback first).
std::optional<std::string> endpoint_folder(std::string_view identifier) {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/' && private_folder(runtime))
    return runtime;
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  const std::string fallback =
      (error ? fs::path("/tmp") : temporary) / (std::string(identifier) + "-" + std::to_string(geteuid()));
  mkdir(fallback.c_str(), 0700);  // an existing one must pass the same check
  if (private_folder(fallback)) return fallback;
  return std::nullopt;
}

// The folders' identities: each folder's path with its links resolved, keyed by the device and
// inode of its parent and its name, so a folder made later (the config folder at the first save)
// keys as it did before. The parents exist by then (the home, and the data folder's parent, made
// with the log folder); a missing one counts by its nearest existing parent and the names below.
std::string scope_key(const std::vector<fs::path>& scope) {
  std::string key;
  for (const auto& folder : scope) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::absolute(folder, error), error);
    fs::path existing = resolved.parent_path(), rest = resolved.filename();
    struct stat info {};
    while (stat(existing.c_str(), &info) != 0 && existing.has_relative_path()) {
      rest = existing.filename() / rest;
      existing = existing.parent_path();
    }
    key += std::to_string(info.st_dev) + ':' + std::to_string(info.st_ino) + '/' + rest.string() + '\n';
  }
  return key;
}

bool peer_is_this_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

std::optional<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return std::nullopt;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Asks the instance listening at `address` to come forward: true when a process of this user
// took the request.
bool ask_holder(const sockaddr_un& address) {
  struct stat info {};
  if (lstat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != geteuid()) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool asked =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && peer_is_this_user(fd);
  close(fd);  // the running instance shows its window on the connection itself
  return asked;
}

// True when the open file `fd` is still the one at `path` (a leaving holder removes the lock).
bool still_at(int fd, const char* path) {
  struct stat open_file {
  }, named{};
  return fstat(fd, &open_file) == 0 && stat(path, &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

class SocketInstance final : public SingleInstance {
 public:
  SocketInstance(int fd, int lock, std::string socket_path, std::string lock_path)
      : fd_(fd), lock_(lock), socket_path_(std::move(socket_path)), lock_path_(std::move(lock_path)) {
    source_ = g_unix_fd_add(fd_, G_IO_IN, +[](gint fd, GIOCondition, gpointer self) -> gboolean {
      const int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) return G_SOURCE_CONTINUE;
      const bool same_user = peer_is_this_user(peer);
      close(peer);
      auto* instance = static_cast<SocketInstance*>(self);
      if (same_user && instance->activate_) instance->activate_();
      return G_SOURCE_CONTINUE;
    }, this);
  }
  ~SocketInstance() override {
    g_source_remove(source_);
    close(fd_);
    // Removed while the lock is held, so a start waiting for it looks again.
    unlink(socket_path_.c_str());
    unlink(lock_path_.c_str());
    close(lock_);
  }
  void on_activate(std::function<void()> activate) override { activate_ = std::move(activate); }

 private:
  int fd_, lock_;
  std::string socket_path_, lock_path_;
  guint source_ = 0;
  std::function<void()> activate_;
};

// No place to listen: the app runs on its own.
class NoInstance final : public SingleInstance {
 public:
  void on_activate(std::function<void()>) override {}
};

// Listens at `address` for the holder of `lock`; none when it cannot.
std::unique_ptr<SingleInstance> listen_at(const sockaddr_un& address, int lock, const std::string& lock_path) {
  unlink(address.sun_path);  // left by a holder that crashed: the lock is ours now
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      chmod(address.sun_path, 0600) == 0 && listen(fd, 8) == 0)
    return std::make_unique<SocketInstance>(fd, lock, address.sun_path, lock_path);
  if (fd >= 0) close(fd);
  unlink(lock_path.c_str());
  close(lock);
  return std::make_unique<NoInstance>();
}

}  // namespace

std::unique_ptr<SingleInstance> claim_single_instance(std::string_view identifier, const std::vector<std::filesystem::path>& scope) {
  const auto folder = endpoint_folder(identifier);
  if (!folder) return std::make_unique<NoInstance>();
  char name[128];
  std::snprintf(name, sizeof name, "/%.*s-%016llx", static_cast<int>(std::min<std::size_t>(identifier.size(), 48)),
                identifier.data(), static_cast<unsigned long long>(stable_hash(scope_key(scope))));
  const auto address = socket_address(*folder + name);
  if (!address) return std::make_unique<NoInstance>();
  const std::string lock_path = *folder + name + ".lock";
  // The holder may be starting or on its way out: try for a second before running on its own.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock < 0) return std::make_unique<NoInstance>();
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
      if (still_at(lock, lock_path.c_str())) return listen_at(*address, lock, lock_path);
      close(lock);
      continue;
    }
    close(lock);
    if (ask_holder(*address)) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::make_unique<NoInstance>();
}

}  // namespace lumifa::shell
