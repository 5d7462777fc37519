#include "files/temporaries.hpp"

#include <mutex>
#include <string>

#include "files/read_file.hpp"
#include "files/write_file.hpp"
#include "platform/files.hpp"

namespace lumifa::files {
namespace fs = std::filesystem;

namespace {

// Longer than any journal of the few writes that run at once; a larger one is not read.
constexpr std::size_t kMaxJournalBytes = 1 << 20;

struct Journal {
  std::mutex mutex;
  fs::path path;
  std::size_t open = 0;  // recorded temporary files not yet gone
};

Journal& journal() {
  static Journal instance;
  return instance;
}

}  // namespace

std::string journal_line(const fs::path& path) {
  const std::u8string text = path.u8string();
  std::string line;
  for (const char8_t c : text) {
    if (c == u8'\\') line += "\\\\";
    else if (c == u8'\n') line += "\\n";
    else line += static_cast<char>(c);
  }
  return line + "\n";
}

std::vector<fs::path> journal_paths(std::string_view text) {
  std::vector<fs::path> paths;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      paths.push_back(platform::utf8_path(line));
      line.clear();
    } else if (text[i] == '\\' && i + 1 < text.size()) {
      line += text[++i] == 'n' ? '\n' : text[i];
    } else {
      line += text[i];
    }
  }
  return paths;  // an unfinished last line was cut short while being written
}

namespace {

bool is_earlier_temp_name(std::string_view name, std::initializer_list<std::string_view> files) {
  constexpr std::size_t kDigits = 8;
  for (const std::string_view file : files) {
    if (name.size() != file.size() + 1 + kDigits + 4 || !name.starts_with(file) || name[file.size()] != '.' ||
        !name.ends_with(".tmp"))
      continue;
    if (name.substr(file.size() + 1, kDigits).find_first_not_of("0123456789abcdef") == std::string_view::npos)
      return true;
  }
  return false;
}

void remove_if_stale(const fs::path& path, fs::file_time_type started, Cleanup& cleanup) {
  std::error_code error;
  if (fs::symlink_status(path, error).type() != fs::file_type::regular) return;
  const auto written = fs::last_write_time(path, error);
  if (error || written >= started) return;
  if (const auto failed = platform::remove_file(path)) cleanup.failed.emplace_back(path, failed);
  else ++cleanup.removed;
}

}  // namespace

void keep_journal(fs::path path) {
  std::lock_guard lock(journal().mutex);
  journal().path = std::move(path);
}

Cleanup remove_stale_temporaries(const fs::path& folder, std::initializer_list<std::string_view> earlier_names,
                                 const fs::path& journal_path, fs::file_time_type started) {
  Cleanup cleanup;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (is_temp_name(name) || is_earlier_temp_name(name, earlier_names)) remove_if_stale(it->path(), started, cleanup);
  }
  const FileText recorded = read_file(journal_path, kMaxJournalBytes);
  for (const fs::path& path : journal_paths(recorded.text))
    if (is_temp_name(path.filename().string())) remove_if_stale(path, started, cleanup);
  // Read or not (damaged, too large), a journal is not kept past the start that handled it.
  if (recorded.error != std::errc::no_such_file_or_directory) platform::remove_file(journal_path);
  return cleanup;
}

namespace detail {

void journal_open(const fs::path& temp) {
  Journal& j = journal();
  std::lock_guard lock(j.mutex);
  ++j.open;
  if (j.path.empty()) return;
  std::error_code error;
  fs::create_directories(j.path.parent_path(), error);  // the app's folder, before its first save
  std::FILE* file = platform::open_append_unlinked(j.path, error);
  if (!file) return;
  const std::string line = journal_line(temp);
  // On the disk before the temporary file exists, so that no crash can leave it unrecorded.
  if (std::fwrite(line.data(), 1, line.size(), file) == line.size() && std::fflush(file) == 0)
    platform::sync_file(file);
  std::fclose(file);
}

void journal_close() {
  Journal& j = journal();
  std::lock_guard lock(j.mutex);
  if (j.open > 0 && --j.open == 0 && !j.path.empty()) platform::remove_file(j.path);
}

}  // namespace detail

}  // namespace lumifa::files
