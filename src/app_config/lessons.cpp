/*
 * Turns lessons.toml into checked Lesson values and back. On the way in, load_lessons reads the
 * file under a byte limit, and parse_lessons refuses bad UTF-8 and deep nesting before the TOML
 * reader runs, then cleans the names and notes and applies check_lessons. On the way out,
 * save_lessons serializes first, moves a damaged file aside, writes, and only then updates the
 * store. The damaged flag links the two: loading sets it, saving acts on it. Problems travel as
 * strings, an empty one meaning success.
 */
#include "app_config/lessons.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app_config/damaged_file.hpp"
#include "app_config/toml.hpp"
#include "app_config/toml_bounds.hpp"
#include "files/read_file.hpp"
#include "files/write_file.hpp"
#include "logging/log.hpp"
#include "text/utf8.hpp"

namespace lumifa::config {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Version 2 adds the sheet items, keep_ink and the notes; a version 1 file is read as it is,
// notes refused in it.
constexpr std::int64_t kFileVersion = 2;
constexpr std::int64_t kFirstVersion = 1;

// No entry begins or ends another, so their order is free. The last two are sequences of 2 and 3
// bytes, which is why the entries are strings and not single chars.
constexpr std::string_view kSpaces[] = {" ", "\t", "\n", "\r", "\v", "\f", "\u00A0", "\u3000"};

// Length of the white-space character at the start (or end) of `text`, or 0.
std::size_t space_at(std::string_view text, bool at_end) {
  for (const std::string_view space : kSpaces)
    if (at_end ? text.ends_with(space) : text.starts_with(space)) return space.size();
  return 0;
}

// Each loop removes one character per turn and stops at the 0 that space_at returns, also once the
// text is empty.
std::string trim_spaces(std::string_view text) {
  while (const std::size_t n = space_at(text, false)) text.remove_prefix(n);
  while (const std::size_t n = space_at(text, true)) text.remove_suffix(n);
  return std::string(text);
}

// Characters (code points) of valid UTF-8: every byte that does not continue a sequence.
std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  // Continuation bytes have the form 10xxxxxx. "a课" is the four bytes 61 E8 AF BE, of which 61 and
  // E8 count, so the result is 2.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Reads an array of strings into `out`; false when an element is not a string.
bool read_strings(const toml::array& array, std::vector<std::string>& out) {
  for (const toml::node& node : array) {
    const auto* text = node.as_string();
    if (!text) return false;
    out.push_back(text->get());
  }
  return true;
}

// Reads one [[lesson]] table (notes only from version 2 on); the damage text, or "" when sound.
std::string read_lesson(const toml::node& node, std::size_t index, std::int64_t version, Lesson& lesson) {
  const std::string where = fmt::format("lesson {}", index + 1);
  const toml::table* table = node.as_table();
  if (!table) return where + " is not a table";
  // In a version 1 file "notes" falls through to this same message, as an unknown key.
  for (const auto& [key, value] : *table)
    if (key != "name" && key != "modules" && key != "keep_ink" && (key != "notes" || version < 2))
      return fmt::format("{} has an unknown key {}", where, key.str());
  const auto* name = table->get_as<std::string>("name");
  if (!name) return where + " has no name string";
  // A name of nothing but spaces becomes empty here; check_lesson refuses it later.
  lesson.name = clean_lesson_name(name->get());
  if (const toml::node* keep = table->get("keep_ink")) {
    if (!keep->is_boolean()) return where + " has a keep_ink that is not true or false";
    lesson.keep_ink = keep->as_boolean()->get();
  }
  const auto* modules = table->get_as<toml::array>("modules");
  if (!modules) return where + " has no modules array";
  for (const toml::node& item : *modules) {
    if (const auto* id = item.as_string()) {
      lesson.modules.push_back(id->get());
      continue;
    }
    const toml::table* sheet = item.as_table();
    // The size test refuses a sheet table with a second key, such as { sheet = "white", x = 1 },
    // instead of dropping that key silently.
    const auto* colour = sheet && sheet->size() == 1 ? sheet->get_as<std::string>("sheet") : nullptr;
    std::string sheet_id = colour ? sheet_item(colour->get()) : std::string();
    // Empty for an item that is no table, a table of another shape and a colour outside
    // kSheetColours alike, so one message covers them.
    if (sheet_id.empty()) return where + " has an item that is neither a module id nor a sheet";
    lesson.modules.push_back(std::move(sheet_id));
  }
  if (!table->contains("notes")) return {};
  const auto* notes = table->get_as<toml::array>("notes");
  if (!notes || !read_strings(*notes, lesson.notes)) return where + " has notes that are not an array of strings";
  // Cleaning has to come before normalize_notes: a note of spaces only turns empty here, and only
  // then can a lesson with nothing but blank notes lose them.
  for (std::string& note : lesson.notes) note = clean_note(note);
  normalize_notes(lesson);
  return {};
}

// Appends the items as a TOML array, a module id as its string and a sheet as its table; false
// when an id is not valid UTF-8.
bool append_items(std::string& out, const std::vector<std::string>& items) {
  return append_array(out, items.size(), [&](std::string& text, std::size_t i) {
    if (const std::string_view colour = sheet_colour(items[i]); !colour.empty()) {
      text += fmt::format("{{ sheet = \"{}\" }}", colour);
      return true;
    }
    return append_basic_string(text, items[i]);
  });
}

// Returns the damage text, or "" when sound. On damage `lessons` may already hold the entries
// before the bad one; parse_lessons clears them.
std::string read_lessons(const toml::table& root, Lessons& lessons) {
  for (const auto& [key, value] : root)
    if (key != "version" && key != "lesson") return fmt::format("unknown key {}", key.str());
  const auto* version = root.get_as<std::int64_t>("version");
  if (!version) return "no version number";
  if (version->get() < kFirstVersion || version->get() > kFileVersion)
    return fmt::format("unknown version {}", version->get());
  const auto* list = root.get_as<toml::array>("lesson");
  if (!list) return "no lesson array";
  // Checked before reading, so a list of a hundred thousand entries is not copied first.
  if (list->size() > kMaxLessons) return fmt::format("more than {} lessons ({})", kMaxLessons, list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    Lesson lesson;
    if (auto damage = read_lesson(*list->get(i), i, version->get(), lesson); !damage.empty()) return damage;
    lessons.push_back(std::move(lesson));
  }
  return check_lessons(lessons);
}

}  // namespace

fs::path lessons_path() { return config_path().parent_path() / "lessons.toml"; }

std::string sheet_item(std::string_view colour) {
  for (const std::string_view known : kSheetColours)
    if (colour == known) return std::string(kSheetPrefix) + std::string(colour);
  return {};
}

// The result is a view into `item` and must not outlive it. "sheet:white" gives "white"; an
// unknown colour such as "sheet:red" gives "", just as a module id does.
std::string_view sheet_colour(std::string_view item) {
  if (!item.starts_with(kSheetPrefix)) return {};
  item.remove_prefix(kSheetPrefix.size());
  return sheet_item(item).empty() ? std::string_view() : item;
}

// Control characters go first: one standing outside the spaces at an end would otherwise shield
// them from the trimming.
std::string clean_lesson_name(std::string_view text) { return trim_spaces(text::strip_control_characters(text)); }

// Cuts the note at line breaks and tabs, strips each piece and puts the separator back. The loop
// runs to i == size so that the last piece is added too. With "a\r\nb" the CR at 1 adds "a" and a
// line feed, the LF at 2 is skipped, and "b" follows from 3: "a\nb".
std::string clean_note(std::string_view note) {
  std::string clean;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= note.size(); ++i) {
    if (i < note.size() && note[i] != '\n' && note[i] != '\r' && note[i] != '\t') continue;
    clean += text::strip_control_characters(note.substr(start, i - start));
    if (i < note.size()) clean += note[i] == '\t' ? '\t' : '\n';
    if (i + 1 < note.size() && note[i] == '\r' && note[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return trim_spaces(clean);
}

void normalize_notes(Lesson& lesson) {
  // A single note with text keeps the empty ones as well, since a note belongs to the module at
  // the same index.
  if (std::ranges::all_of(lesson.notes, &std::string::empty)) lesson.notes.clear();
}

std::string check_lesson(const Lesson& lesson) {
  if (lesson.name.empty()) return "课堂名称不能为空";
  // Counts characters, not bytes: a name of 40 Chinese characters of 3 bytes each takes 120 bytes
  // and still fits.
  if (char_count(lesson.name) > kMaxLessonNameChars)
    return fmt::format("课堂名称最多 {} 个字（「{}」有 {} 个）", kMaxLessonNameChars, lesson.name,
                       char_count(lesson.name));
  if (lesson.modules.size() > kMaxLessonModules)
    return fmt::format("一节课最多 {} 个动画（「{}」有 {} 个）", kMaxLessonModules, lesson.name, lesson.modules.size());
  if (!lesson.notes.empty() && lesson.notes.size() != lesson.modules.size())
    return fmt::format("「{}」的备注有 {} 条，动画有 {} 个：两者应一样多", lesson.name, lesson.notes.size(),
                       lesson.modules.size());
  for (std::size_t i = 0; i < lesson.notes.size(); ++i)
    if (const std::size_t chars = char_count(lesson.notes[i]); chars > kMaxNoteChars)
      return fmt::format("每条备注最多 {} 个字（「{}」第 {} 个动画的备注有 {} 个）", kMaxNoteChars, lesson.name, i + 1,
                         chars);
  return {};
}

std::string check_lessons(const Lessons& lessons) {
  if (lessons.size() > kMaxLessons) return fmt::format("最多 {} 节课（现有 {} 节）", kMaxLessons, lessons.size());
  for (const Lesson& lesson : lessons)
    if (auto error = check_lesson(lesson); !error.empty()) return error;
  return {};
}

ParsedLessons parse_lessons(std::string_view text) {
  ParsedLessons parsed;
  // The mark must go before the bounds scan, which would take its bytes for the start of a key and
  // so miss a table header right behind it.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (!text::valid_utf8(text)) {
    parsed.damage = "not valid UTF-8";
    return parsed;
  }
  // The reader recurses once per level of nesting: a file nested deeper than any lessons file is
  // would overflow the stack.
  if (!within_toml_bounds(text)) {
    parsed.damage = "nested too deeply";
    return parsed;
  }
  const toml::parse_result result = toml::parse(text);
  if (result) {
    parsed.damage = read_lessons(result.table(), parsed.lessons);
  } else {
    const toml::parse_error& error = result.error();
    parsed.damage = fmt::format("not valid TOML ({}, line {})", error.description(), error.source().begin.line);
  }
  // All or nothing: lessons read before the damage was met are not handed out.
  if (!parsed.damage.empty()) parsed.lessons.clear();
  return parsed;
}

Serialized serialize_lessons(const Lessons& lessons) {
  Serialized out;
  out.text = fmt::format("version = {}\n", kFileVersion);
  // read_lessons demands a "lesson" array, so without this line a saved empty list would be
  // reported as damaged at the next load.
  if (lessons.empty()) out.text += "lesson = []\n";
  for (std::size_t i = 0; i < lessons.size(); ++i) {
    out.text += "\n[[lesson]]\nname = ";
    const bool name_ok = append_basic_string(out.text, lessons[i].name);
    out.text += "\nmodules = ";
    // append_items ends its text with a line feed, so the next key starts on its own line. The
    // items "m1" and "sheet:white" become a two-line array of "m1" and { sheet = "white" }.
    bool ok = name_ok && append_items(out.text, lessons[i].modules);
    if (ok && !lessons[i].notes.empty()) {
      out.text += "notes = ";
      ok = append_array(out.text, lessons[i].notes.size(), [&](std::string& text, std::size_t n) {
        return append_basic_string(text, lessons[i].notes[n]);
      });
    }
    // A failed append leaves half an array or an open value behind, so the text is dropped whole;
    // an error never comes with text to write.
    if (!ok) {
      out.text.clear();
      out.error = fmt::format("lesson {} is not valid UTF-8", i + 1);
      return out;
    }
    // Written only when it differs from the default of Lesson, which is what read_lesson keeps
    // when the key is absent.
    if (!lessons[i].keep_ink) out.text += "keep_ink = false\n";
  }
  return out;
}

LessonStore load_lessons() {
  const fs::path path = lessons_path();
  const files::FileText file = files::read_file(path, kMaxLessonsFileBytes);
  // A missing file is no damage: the store starts empty with the flag off, and the first save has
  // nothing to keep aside.
  if (file.error == std::errc::no_such_file_or_directory) return {};
  std::string damage = file.error == std::errc::file_too_large ? fmt::format("larger than {} bytes", kMaxLessonsFileBytes)
                       : file.error                            ? "cannot be read: " + file.error.message()
                                                               : std::string();
  ParsedLessons parsed;
  if (damage.empty()) {
    parsed = parse_lessons(file.text);
    damage = std::move(parsed.damage);
  }
  if (damage.empty()) return {std::move(parsed.lessons), false};
  log::warn(log::kConfigTarget, "lessons file {} is damaged ({}); starting with no lessons, the file is kept until the next save",
            path.string(), damage);
  return {{}, true};
}

std::string save_lessons(LessonStore& store, Lessons lessons, std::chrono::system_clock::time_point now) {
  const fs::path path = lessons_path();
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (error) return fmt::format("cannot create lessons dir {}: {}", path.parent_path().string(), error.message());
  // Serialized before the existing file is touched, so a text that is not valid UTF-8 ends the
  // save with a damaged file still in its place.
  const Serialized serialized = serialize_lessons(lessons);
  if (!serialized.error.empty()) return "cannot serialize lessons: " + serialized.error;
  if (store.damaged) {
    // Must come before write_file, which puts the new content at this very path.
    const fs::path kept = keep_damaged_file(path, now, error);
    // A damaged file that has gone meanwhile needs keeping no more; one that cannot be moved stays.
    if (error && error != std::errc::no_such_file_or_directory)
      return fmt::format("cannot keep the damaged lessons file {} aside: {}", path.string(), error.message());
    if (!error) log::warn(log::kConfigTarget, "damaged lessons file kept as {}", kept.string());
    error.clear();
    store.damaged = false;
  }
  if (const auto written = files::write_file(path, serialized.text, files::Owner::app).error)
    return fmt::format("cannot write lessons {}: {}", path.string(), written.message());
  // Reached only after a successful write, so the store does not hold lessons the file lacks.
  store.lessons = std::move(lessons);
  return {};
}

}  // namespace lumifa::config
