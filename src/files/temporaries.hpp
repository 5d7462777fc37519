// Finding the temporary files that writes cut short by a crash left behind. Those beside the
// app's own files are found by a scan of the app's folder; those beside files where the user
// chose (any folder) are found through a journal in the app's folder: each such temporary file's
// path is appended to it before the file is made, and the journal is removed whenever no such
// file is left. Nothing in a user's folder is ever removed unless this app recorded it there.
#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace lumifa::files {

/// From now on records the temporary files of Owner::user writes in `journal` (empty: records
/// nothing). A journal that cannot be written costs only the clean-up after a crash.
void keep_journal(std::filesystem::path journal);

/// What a clean-up removed and what it could not.
struct Cleanup {
  std::size_t removed = 0;
  std::vector<std::pair<std::filesystem::path, std::error_code>> failed;
};

/// Removes the temporary files that crashed writes left: in `folder`, those of TempFile's name
/// and those of the earlier "<name>.<8 hex digits>.tmp" beside each of `earlier_names`; and each
/// one `journal` records. Only regular files (never a link, a folder or anything else) of those
/// exact names, last written before `started` (so a write running in another copy of the app
/// keeps its file). The journal itself goes too.
Cleanup remove_stale_temporaries(const std::filesystem::path& folder,
                                 std::initializer_list<std::string_view> earlier_names,
                                 const std::filesystem::path& journal, std::filesystem::file_time_type started);

/// One line of the journal: the path in UTF-8, a line feed or backslash in it escaped.
std::string journal_line(const std::filesystem::path& path);

/// The paths a journal's text records; an unfinished last line (cut short while being written)
/// is left out.
std::vector<std::filesystem::path> journal_paths(std::string_view text);

namespace detail {
/// Records a temporary file in the journal, if one is kept.
void journal_open(const std::filesystem::path& temp);
/// Notes that a recorded temporary file is gone (renamed or removed).
void journal_close();
}  // namespace detail

}  // namespace lumifa::files
