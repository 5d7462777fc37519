// The teacher's lessons (named, ordered lists of modules) and lessons.toml beside config.toml.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app_config/app_config.hpp"

namespace lumifa::config {

struct Lesson {
  std::string name;                  // clean (clean_lesson_name), 1 to kMaxLessonNameChars characters
  std::vector<std::string> modules;  // items in showing order: module ids and sheets; repeats allowed
  /// The teacher's notes, one per item of `modules` (clean_note), sheets included, or none at
  /// all: a lesson without notes keeps this empty (normalize_notes).
  std::vector<std::string> notes = {};
  bool keep_ink = true;  // the ink drawn while presenting is kept across restarts
  bool operator==(const Lesson&) const = default;
};

/// A whiteboard sheet (white) or blackboard (black) as an item of a lesson, beside its module
/// ids (which never hold a colon). The files write a sheet as the table { sheet = "white" }.
inline constexpr std::string_view kSheetPrefix = "sheet:";
inline constexpr std::string_view kSheetColours[] = {"white", "black"};

/// The item of the sheet of `colour`, or "" when `colour` is none of kSheetColours.
std::string sheet_item(std::string_view colour);

/// The colour of a sheet item, or "" for a module id.
std::string_view sheet_colour(std::string_view item);

using Lessons = std::vector<Lesson>;

inline constexpr std::size_t kMaxLessons = 100;
inline constexpr std::size_t kMaxLessonModules = 50;
inline constexpr std::size_t kMaxLessonNameChars = 40;
inline constexpr std::size_t kMaxNoteChars = 500;
/// Larger than any file of kMaxLessons full lessons with full notes (at most 4 bytes a
/// character); a larger lessons.toml is not read.
inline constexpr std::size_t kMaxLessonsFileBytes = 12 << 20;

/// The lessons in memory and whether lessons.toml was found damaged at load (and not yet
/// replaced). Used from the main thread only.
struct LessonStore {
  Lessons lessons;
  bool damaged = false;
};

/// lessons.toml in the folder of config.toml; read anew at each call.
std::filesystem::path lessons_path();

/// Removes what must not be in a name (strip_control_characters, the rule of file names too),
/// then white space (ASCII, no-break and ideographic spaces) from both ends.
std::string clean_lesson_name(std::string_view name);

/// Removes control and format characters from a note, line breaks and tabs apart (a CR LF or a
/// lone CR becomes a line feed), then white space from both ends.
std::string clean_note(std::string_view note);

/// Empties the notes of a lesson none of whose notes holds text.
void normalize_notes(Lesson& lesson);

/// Checks a lesson's clean name, its module count and its notes: "" when it fits, else the error text.
std::string check_lesson(const Lesson& lesson);

/// Checks the number of lessons and every lesson: "" when they fit, else the error text.
std::string check_lessons(const Lessons& lessons);

/// What a lessons.toml holds: its lessons (names cleaned), or why it is damaged.
struct ParsedLessons {
  Lessons lessons;
  std::string damage;  // empty for a sound file
};

/// Reads the text of a lessons.toml strictly: valid UTF-8 (a leading byte-order mark allowed),
/// valid TOML, version 1 or 2 (2 adds the sheet items, keep_ink and the notes; notes are refused
/// in 1), only the known keys and types, within the bounds of check_lessons.
ParsedLessons parse_lessons(std::string_view text);

/// Writes the lessons in the file's layout (version 2).
Serialized serialize_lessons(const Lessons& lessons);

/// Loads lessons.toml: a missing file gives no lessons; a damaged one (unreadable, too large,
/// not a lessons file, a FIFO or device, which is never waited on) gives no lessons, stays
/// untouched on disk and is logged as a warning.
LessonStore load_lessons();

/// Writes the lessons to lessons.toml crash-safely and, once written, keeps them in the store.
/// Before the first save replaces a damaged file, the file is kept aside (keep_damaged_file).
/// Returns "" on success, else the error text; the store and the file then stay as they were.
std::string save_lessons(LessonStore& store, Lessons lessons,
                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace lumifa::config
