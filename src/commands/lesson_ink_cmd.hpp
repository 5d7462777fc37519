// The ink drawn while presenting a lesson, kept across restarts in lesson-ink.json beside
// lessons.toml: per lesson, per page (a module's id or a sheet's key), the strokes as the page
// draws them. The host checks their shape and bounds; it never interprets them.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lumifa::commands {

inline constexpr std::size_t kMaxInkPages = 60;  // a lesson's items, its two blank screens and room
inline constexpr std::size_t kMaxStrokesPerPage = 1000;
inline constexpr std::size_t kMaxNumbersPerStroke = 3 * 4000;  // three numbers a point
inline constexpr std::size_t kMaxInkKeyBytes = 200;
/// The file holds no more; a save that would make it larger is refused.
inline constexpr std::size_t kMaxInkFileBytes = 8 << 20;

/// The ink of every lesson in memory, {"<lesson name>": {"<page>": [stroke…]}}, and whether
/// lesson-ink.json was found damaged at load (and not yet replaced). Main thread only.
struct LessonInkStore {
  nlohmann::json lessons = nlohmann::json::object();
  bool damaged = false;
};

/// lesson-ink.json in the folder of config.toml.
std::filesystem::path lesson_ink_path();

/// Checks one lesson's pages: "" when they fit, else the error text (Chinese, for the teacher).
std::string check_ink_pages(const nlohmann::json& pages);

/// What a lesson-ink.json holds, or why it is damaged.
struct ParsedInk {
  nlohmann::json lessons = nlohmann::json::object();
  std::string damage;  // empty for a sound file
};

/// Reads the text of a lesson-ink.json strictly: its format name, version 1, every lesson's pages
/// within check_ink_pages.
ParsedInk parse_lesson_ink(std::string_view text);

/// Loads lesson-ink.json: a missing file gives no ink; a damaged one (unreadable, too large, not
/// an ink file) gives no ink, stays untouched and is logged; the first save keeps it aside.
LessonInkStore load_lesson_ink();

/// Returns the pages stored for `lesson` ({} when none).
nlohmann::json lesson_ink_get(const LessonInkStore& store, const std::string& lesson);

/// Replaces the pages of `lesson` (empty pages, or pages of no strokes, remove it) and writes
/// the file crash-safely. Throws ipc::CommandError with a clear text when the pages do not fit or
/// the file cannot be written; the store and the file then stay as they were.
nlohmann::json lesson_ink_save(LessonInkStore& store, const std::string& lesson, const nlohmann::json& pages,
                               std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace lumifa::commands
