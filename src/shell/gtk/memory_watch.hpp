// Holds the page to the app's memory limit counting every process of the app: the engine keeps
// the data of a page's blobs in its network process, which has no limit of its own, so the web
// process's own limit alone lets the app grow until the machine swaps.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

#include "shell/gtk/gtk_recovery.hpp"

namespace lumifa::shell::gtk {

/// Bytes resident in this process and in every process it started, and they started, together.
std::uint64_t process_tree_resident_bytes();

/// Every second, sums the app's processes; past `limit_mb` it stops the page's web process (which
/// frees what the network process holds for it) and has `recovery` load the page again.
class PageMemoryWatch {
 public:
  PageMemoryWatch(WebKitWebView* view, PageRecovery& recovery, std::uint64_t limit_mb, PageRecovery::Log log);
  ~PageMemoryWatch();
  PageMemoryWatch(const PageMemoryWatch&) = delete;
  PageMemoryWatch& operator=(const PageMemoryWatch&) = delete;

 private:
  void check();

  WebKitWebView* view_;
  PageRecovery& recovery_;
  std::uint64_t limit_bytes_;
  PageRecovery::Log log_;
  int pause_ = 0;  // checks to skip while a stopped page's memory is being given back
  guint source_ = 0;
};

}  // namespace lumifa::shell::gtk
