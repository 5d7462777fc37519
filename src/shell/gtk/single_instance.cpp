// One running instance per user's files, through an abstract Unix socket (Linux): its name is
// derived from the folders the instance writes to, so it vanishes with the process (nothing
// stale is ever left behind) and instances for other homes, as the tests run them, stay apart.
#include <glib-unix.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "shell/shell.hpp"

namespace lumifa::shell {
namespace {

// FNV-1a: a name that stays the same from one build to the next.
std::uint64_t stable_hash(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

sockaddr_un address_for(std::string_view identifier, const std::vector<std::filesystem::path>& scope, socklen_t& length) {
  std::string key;
  for (const auto& folder : scope) key += std::filesystem::absolute(folder).lexically_normal().string() + '\n';
  char name[96];
  const int size = std::snprintf(name, sizeof name, "%.*s-%u-%016llx", static_cast<int>(std::min<std::size_t>(identifier.size(), 48)),
                                 identifier.data(), static_cast<unsigned>(getuid()), static_cast<unsigned long long>(stable_hash(key)));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name, static_cast<std::size_t>(size));  // sun_path[0] = 0: the abstract namespace
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
  return address;
}

class SocketInstance final : public SingleInstance {
 public:
  explicit SocketInstance(int fd) : fd_(fd) {
    source_ = g_unix_fd_add(fd_, G_IO_IN, +[](gint fd, GIOCondition, gpointer self) -> gboolean {
      const int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer >= 0) close(peer);
      auto* instance = static_cast<SocketInstance*>(self);
      if (instance->activate_) instance->activate_();
      return G_SOURCE_CONTINUE;
    }, this);
  }
  ~SocketInstance() override {
    g_source_remove(source_);
    close(fd_);
  }
  void on_activate(std::function<void()> activate) override { activate_ = std::move(activate); }

 private:
  int fd_;
  guint source_ = 0;
  std::function<void()> activate_;
};

// A lock that could not be taken (no socket at all): the app runs on its own.
class NoInstance final : public SingleInstance {
 public:
  void on_activate(std::function<void()>) override {}
};

}  // namespace

std::unique_ptr<SingleInstance> claim_single_instance(std::string_view identifier, const std::vector<std::filesystem::path>& scope) {
  socklen_t length = 0;
  const sockaddr_un address = address_for(identifier, scope, length);
  const auto* where = reinterpret_cast<const sockaddr*>(&address);
  // The holder may be on its way out: try a few times before running alongside it.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::make_unique<NoInstance>();
    if (bind(fd, where, length) == 0 && listen(fd, 8) == 0) return std::make_unique<SocketInstance>(fd);
    close(fd);
    const int peer = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (peer >= 0 && connect(peer, where, length) == 0) {
      close(peer);  // the running instance shows its window on the connection itself
      return nullptr;
    }
    if (peer >= 0) close(peer);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::make_unique<NoInstance>();
}

}  // namespace lumifa::shell
