/*
 * Serves the built-in files from their compressed entries: a lookup finds the entry by binary
 * search, then hands out shared ownership of the cached bytes. One mutex covers both the cache and
 * the decompression, so simultaneous first requests for a path unpack it once.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>
#include <zstd.h>

#include "content/content.hpp"

namespace lumifa::content {
namespace {

/// Decompresses on first request and keeps the bytes, so a repeated request costs nothing.
class EmbeddedTable final : public Table {
 public:
  std::shared_ptr<const std::string> find(std::string_view path) const override {
    const auto entries = embedded_entries();
    // Relies on the entries being sorted by path. lower_bound gives the first path not less than
    // the requested one, so equality still has to be checked.
    const auto it = std::lower_bound(entries.begin(), entries.end(), path,
                                     [](const Entry& e, std::string_view p) { return e.path < p; });
    if (it == entries.end() || it->path != path) return nullptr;
    std::lock_guard lock(mutex_);
    // A new path starts as a null pointer; if decompress throws, the null stays and the next
    // request tries again. The key views the entry's path, not the caller's argument, which may be
    // gone sooner than the cache.
    auto& cached = cache_[it->path];
    if (!cached) cached = decompress(*it);
    return cached;
  }

  bool unchanging() const override { return true; }
  std::vector<std::string> paths() const override {
    std::vector<std::string> out;
    for (const auto& e : embedded_entries()) out.emplace_back(e.path);
    return out;
  }

 private:
  static std::shared_ptr<const std::string> decompress(const Entry& entry) {
    auto bytes = std::make_shared<std::string>(entry.size, '\0');
    const size_t got =
        ZSTD_decompress(bytes->data(), bytes->size(), entry.compressed.data(), entry.compressed.size());
    // The buffer holds exactly entry.size bytes, so a longer frame fails inside zstd; the size
    // comparison catches a shorter one.
    if (ZSTD_isError(got) || got != entry.size)
      throw std::runtime_error("corrupt embedded entry " + std::string(entry.path));
    return bytes;
  }

  mutable std::mutex mutex_;
  mutable std::map<std::string_view, std::shared_ptr<const std::string>> cache_;
};

}  // namespace

std::unique_ptr<Table> make_embedded_table() { return std::make_unique<EmbeddedTable>(); }

}  // namespace lumifa::content
