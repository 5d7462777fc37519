/*
 * Keeps the ink of all lessons in one JSON file and mirrors it in a LessonInkStore.
 * load_lesson_ink builds the store from the file, lesson_ink_get reads memory alone, and
 * lesson_ink_save checks the new pages, writes the whole file and then updates the store. Loading
 * and saving share check_ink_pages and the same limits, so that a saved file passes the next load.
 * The store's `damaged` flag carries a bad load over to the next save, which moves the bad file
 * aside before writing.
 */
#include "commands/lesson_ink_cmd.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app_config/app_config.hpp"
#include "app_config/damaged_file.hpp"
#include "files/read_file.hpp"
#include "files/write_file.hpp"
#include "ipc/dispatch.hpp"
#include "logging/log.hpp"
#include "text/utf8.hpp"

namespace lumifa::commands {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::string_view kFileFormat = "lumifa-lesson-ink";
// A file with another number counts as damaged on load, and its ink is not read.
constexpr int kFileVersion = 1;
constexpr std::size_t kMaxInkLessons = 100;  // as many as there may be lessons
constexpr std::size_t kMaxColourBytes = 32;
// Strokes lie near the module's box: positions far outside it are no ink.
constexpr double kMaxCoordinate = 100;

[[noreturn]] void fail(std::string text) { throw ipc::CommandError{std::move(text)}; }

bool is_coordinate(const json& value) {
  return value.is_number() && std::isfinite(value.get<double>()) && std::abs(value.get<double>()) <= kMaxCoordinate;
}

// Returns "" for a stroke that fits, else the error text; the exact size of 3 together with the
// three lookups leaves no room for other keys.
std::string check_stroke(const json& stroke) {
  if (!stroke.is_object() || stroke.size() != 3) return "笔迹数据无效";
  const auto kind = stroke.find("kind");
  const auto colour = stroke.find("color");
  const auto points = stroke.find("points");
  if (kind == stroke.end() || (*kind != "pen" && *kind != "highlighter")) return "笔迹数据无效";
  if (colour == stroke.end() || !colour->is_string() || colour->get_ref<const std::string&>().size() > kMaxColourBytes)
    return "笔迹数据无效";
  // Points are a flat list of triples, so six numbers are two points and seven are refused.
  if (points == stroke.end() || !points->is_array() || points->empty() || points->size() % 3) return "笔迹数据无效";
  // 12000 numbers give the 4000 points named in the text; testing the count first also spares the
  // scan of an oversized list.
  if (points->size() > kMaxNumbersPerStroke) return fmt::format("一笔最多 {} 个点", kMaxNumbersPerStroke / 3);
  if (!std::all_of(points->begin(), points->end(), is_coordinate)) return "笔迹数据无效";
  return {};
}

// The file's text, or "" when the ink holds a text that is not UTF-8 (a key from the page).
std::string file_text(const json& lessons) {
  // dump() throws type_error on a string that is not UTF-8; the trailing newline keeps a good
  // result from being empty, so "" can stand for failure.
  try {
    return json{{"format", kFileFormat}, {"version", kFileVersion}, {"lessons", lessons}}.dump() + "\n";
  } catch (const json::type_error&) {
    return {};
  }
}

}  // namespace

fs::path lesson_ink_path() { return config::config_path().parent_path() / "lesson-ink.json"; }

std::string check_ink_pages(const json& pages) {
  if (!pages.is_object()) return "笔迹数据无效";
  if (pages.size() > kMaxInkPages) return fmt::format("一节课的笔迹最多 {} 页", kMaxInkPages);
  for (const auto& [key, strokes] : pages.items()) {
    if (key.empty() || key.size() > kMaxInkKeyBytes || !text::valid_utf8(key)) return "笔迹数据无效";
    if (!strokes.is_array()) return "笔迹数据无效";
    if (strokes.size() > kMaxStrokesPerPage)
      return fmt::format("一页最多保留 {} 笔（这一页有 {} 笔）：请先清除一些笔迹", kMaxStrokesPerPage, strokes.size());
    for (const json& stroke : strokes)
      if (auto error = check_stroke(stroke); !error.empty()) return error;
  }
  return {};
}

ParsedInk parse_lesson_ink(std::string_view text) {
  ParsedInk parsed;
  const json file = json::parse(text, nullptr, false);
  // Gives end() when the file is no object, so an array or a number falls out at the format test
  // and the later branches can dereference.
  const auto member = [&](const char* name) { return file.is_object() ? file.find(name) : file.end(); };
  if (file.is_discarded()) {
    parsed.damage = "not valid JSON";
  } else if (member("format") == file.end() || *member("format") != std::string(kFileFormat)) {
    parsed.damage = "not a lesson ink file";
  } else if (member("version") == file.end() || *member("version") != kFileVersion) {
    parsed.damage = "unknown version";
  } else if (member("lessons") == file.end() || !member("lessons")->is_object() || file.size() != 3) {
    parsed.damage = "no lessons object";
  } else if (member("lessons")->size() > kMaxInkLessons) {
    parsed.damage = fmt::format("more than {} lessons", kMaxInkLessons);
  } else {
    for (const auto& [lesson, pages] : member("lessons")->items()) {
      if (auto error = check_ink_pages(pages); !error.empty()) {
        parsed.damage = fmt::format("the ink of lesson {} does not fit: {}", lesson, error);
        break;
      }
    }
    // All or nothing: one lesson that does not fit leaves `lessons` empty, even when the others
    // are sound.
    if (parsed.damage.empty()) parsed.lessons = *member("lessons");
  }
  return parsed;
}

LessonInkStore load_lesson_ink() {
  const fs::path path = lesson_ink_path();
  const files::FileText file = files::read_file(path, kMaxInkFileBytes);
  // A missing file is no damage: the flag stays false, and the next save has nothing to move
  // aside.
  if (file.error == std::errc::no_such_file_or_directory) return {};
  std::string damage = file.error == std::errc::file_too_large ? fmt::format("larger than {} bytes", kMaxInkFileBytes)
                       : file.error                            ? "cannot be read: " + file.error.message()
                                                               : std::string();
  ParsedInk parsed;
  if (damage.empty()) {
    parsed = parse_lesson_ink(file.text);
    damage = std::move(parsed.damage);
  }
  if (damage.empty()) return {std::move(parsed.lessons), false};
  log::warn(log::kConfigTarget,
            "lesson ink file {} is damaged ({}); starting with no kept ink, the file is kept until the next save",
            path.string(), damage);
  return {json::object(), true};
}

json lesson_ink_get(const LessonInkStore& store, const std::string& lesson) {
  const auto found = store.lessons.find(lesson);
  return found == store.lessons.end() ? json::object() : *found;
}

json lesson_ink_save(LessonInkStore& store, const std::string& lesson, const json& pages,
                     std::chrono::system_clock::time_point now) {
  if (lesson.empty() || !text::valid_utf8(lesson)) fail("笔迹数据无效");
  if (auto error = check_ink_pages(pages); !error.empty()) fail(std::move(error));
  // Pages without strokes are dropped: {"a": [], "b": [s]} keeps only "b", and with nothing kept
  // the lesson itself goes.
  json kept = json::object();
  for (const auto& [key, strokes] : pages.items())
    if (!strokes.empty()) kept[key] = strokes;
  // Changes go to a copy, so a failure below leaves the ink in memory as it was.
  json lessons = store.lessons;
  if (kept.empty()) lessons.erase(lesson);
  else lessons[lesson] = std::move(kept);
  // Counted after the change: with 100 lessons kept, replacing or erasing one passes and adding
  // another fails.
  if (lessons.size() > kMaxInkLessons) fail(fmt::format("最多保留 {} 节课的笔迹", kMaxInkLessons));
  const std::string text = file_text(lessons);
  if (text.empty()) fail("笔迹数据无效");
  if (text.size() > kMaxInkFileBytes)
    fail(fmt::format("保留的笔迹太多（超过 {} MB）：请先清除一些笔迹", kMaxInkFileBytes >> 20));

  const fs::path path = lesson_ink_path();
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) fail("保存笔迹失败：" + error.message());
  // The damaged file has to move before write_file puts a new one at the same path; one that is
  // already gone needs no move.
  if (store.damaged) {
    const fs::path aside = config::keep_damaged_file(path, now, error);
    if (error && error != std::errc::no_such_file_or_directory)
      fail("保存笔迹失败：无法移开损坏的笔迹文件（" + error.message() + "）");
    if (!error) log::warn(log::kConfigTarget, "damaged lesson ink file kept as {}", aside.string());
    store.damaged = false;
  }
  if (const auto written = files::write_file(path, text, files::Owner::app).error)
    fail("保存笔迹失败：" + written.message());
  // Memory follows the disk: this is reached only after a successful write.
  store.lessons = std::move(lessons);
  return lesson_ink_get(store, lesson);
}

}  // namespace lumifa::commands
