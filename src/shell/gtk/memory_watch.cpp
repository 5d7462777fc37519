/*
 * Sums the resident memory of this process and its descendants about once a second and ends the
 * page's web process when the sum passes the limit. The timer calls check, which measures, logs,
 * terminates and then tells the recovery object, in that order. The view and the recovery object
 * are only borrowed, so both must outlive the watch.
 */
#include "shell/gtk/memory_watch.hpp"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumifa::shell::gtk {
namespace {

// The children of `pid`, thread by thread (each thread lists the processes it started).
void add_children(pid_t pid, std::vector<pid_t>& out) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* folder = opendir(tasks.c_str());
  if (!folder) return;
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream children(tasks + "/" + entry->d_name + "/children");
    for (pid_t child; children >> child;) out.push_back(child);
  }
  closedir(folder);
}

}  // namespace

std::uint64_t process_tree_resident_bytes() {
  static const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  std::uint64_t total = 0;
  std::vector<pid_t> pending{getpid()};
  // Walks the tree with a stack instead of recursion: a process that could be read adds its
  // children to `pending`.
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) continue;  // ended meanwhile
    // statm counts in pages: 1000 resident pages of 4096 bytes add 4096000.
    total += resident * page;
    add_children(pid, pending);
  }
  return total;
}

PageMemoryWatch::PageMemoryWatch(WebKitWebView* view, PageRecovery& recovery, std::uint64_t limit_mb,
                                 PageRecovery::Log log)
    : view_(view), recovery_(recovery), limit_bytes_(limit_mb << 20), log_(std::move(log)) {
  source_ = g_timeout_add_seconds(
      1,
      +[](gpointer self) -> gboolean {
        static_cast<PageMemoryWatch*>(self)->check();
        return G_SOURCE_CONTINUE;
      },
      this);
}

// The timer holds a bare pointer to this object, so it must go first.
PageMemoryWatch::~PageMemoryWatch() { g_source_remove(source_); }

void PageMemoryWatch::check() {
  if (pause_ > 0) {
    --pause_;
    return;
  }
  const std::uint64_t used = process_tree_resident_bytes();
  if (used <= limit_bytes_) return;
  std::ostringstream message;
  message << "the app's processes together exceeded their memory limit (" << (used >> 20) << " MB of "
          << (limit_bytes_ >> 20) << " MB); stopping the page and reloading it";
  log_(message.str());
  // The next five ticks only count down, so memory is measured again on the sixth.
  pause_ = 5;
  webkit_web_view_terminate_web_process(view_);
  recovery_.web_process_died();
}

}  // namespace lumifa::shell::gtk
