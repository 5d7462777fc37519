#include "commands/lessons_cmd.hpp"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "commands/prefs_cmd.hpp"
#include "files/read_file.hpp"
#include "files/write_file.hpp"
#include "ipc/dispatch.hpp"
#include "text/utf8.hpp"

namespace lumifa::commands {
namespace {

using nlohmann::json;
using config::Lesson;
using config::Lessons;

constexpr std::string_view kFileFormat = "lumifa-lesson";
// Version 2 adds the sheet items, keepInk and the notes; a version 1 file is read as it is.
constexpr int kFileVersion = 2;
constexpr int kFirstVersion = 1;
const shell::SaveDialogRequest kExportDialog{
    "Lumifa 课堂", {"lumifa-lesson"}, "", "导出课堂", shell::DialogFolder::documents};
const shell::OpenDialogRequest kImportDialog{
    "Lumifa 课堂", {"lumifa-lesson"}, "导入课堂", shell::DialogFolder::documents};

// Callers rely on this not returning: they dereference an iterator right after a check that ends
// here.
[[noreturn]] void fail(std::string text) { throw ipc::CommandError{std::move(text)}; }

bool is_string_array(const json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_string(); });
}

// An item of a lesson's list: a module id (or a sheet item, as the page sends it), or a sheet as
// the file writes it, {"sheet": "white" | "black"}; "" when it is neither.
std::string item_from_json(const json& item) {
  if (item.is_string()) return item.get<std::string>();
  const auto colour = item.is_object() && item.size() == 1 ? item.find("sheet") : item.end();
  return colour != item.end() && colour->is_string() ? config::sheet_item(colour->get<std::string>()) : "";
}

// Decodes {"name": string, "modules": [item…], "keepInk"?: boolean, "notes"?: [string…]} (other
// keys ignored); `where` names it in errors. Names and notes come out clean, notes normalized.
Lesson lesson_from_json(const json& value, const std::string& where) {
  if (!value.is_object()) fail("invalid " + where + ": not an object");
  const auto name = value.find("name");
  if (name == value.end() || !name->is_string()) fail("invalid " + where + ": name must be a string");
  const auto modules = value.find("modules");
  if (modules == value.end() || !modules->is_array())
    fail("invalid " + where + ": modules must be an array of module ids");
  const auto keep = value.find("keepInk");
  if (keep != value.end() && !keep->is_boolean()) fail("invalid " + where + ": keepInk must be true or false");
  Lesson lesson{config::clean_lesson_name(name->get<std::string>()), {}, {}, keep == value.end() || keep->get<bool>()};
  for (const json& item : *modules) {
    lesson.modules.push_back(item_from_json(item));
    if (lesson.modules.back().empty()) fail("invalid " + where + ": modules must be an array of module ids");
  }
  if (const auto notes = value.find("notes"); notes != value.end()) {
    if (!is_string_array(*notes)) fail("invalid " + where + ": notes must be an array of strings");
    for (const json& note : *notes) lesson.notes.push_back(config::clean_note(note.get<std::string>()));
    config::normalize_notes(lesson);
  }
  return lesson;
}

// The lesson's keys as the page reads them; "keepInk" only when off and "notes" only when it has
// notes, as a file without them reads.
json to_json(const Lesson& lesson) {
  json value = {{"name", lesson.name}, {"modules", lesson.modules}};
  if (!lesson.keep_ink) value["keepInk"] = false;
  if (!lesson.notes.empty()) value["notes"] = lesson.notes;
  return value;
}

bool is_sheet(const std::string& item) { return !config::sheet_colour(item).empty(); }

void require_valid(const Lesson& lesson) {
  if (auto error = config::check_lesson(lesson); !error.empty()) fail(std::move(error));
  for (const auto& id : lesson.modules)
    if (!is_sheet(id)) require_known(id);
}

// The lesson's (clean) name as a file name: path separators become "_".
std::string file_name_for(const std::string& name) {
  std::string out;
  for (const char c : name) out += c == '/' || c == '\\' ? '_' : c;
  return out + ".lumifa-lesson";
}

constexpr std::string_view kWrongEncoding =
    "课堂文件的编码不对（不是 UTF-8，可能是 GBK 或 UTF-16）：请在编辑器里另存为 UTF-8 后再导入";

// UTF-16 text after its byte-order mark, as UTF-8; an odd length or a lone surrogate is refused.
std::string utf16_to_utf8(std::string_view bytes, bool little_endian) {
  if (bytes.size() % 2) fail(std::string(kWrongEncoding));
  const auto unit = [&](std::size_t i) {
    const auto lo = static_cast<unsigned char>(bytes[i + (little_endian ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(bytes[i + (little_endian ? 1 : 0)]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      fail(std::string(kWrongEncoding));
    }
    text::append_utf8(out, c);
  }
  return out;
}

// The file's text as UTF-8. Windows editors may save UTF-16 (with its mark: read as such) or the
// legacy code page (GBK): a JSON object that is no UTF-8 is named as wrongly encoded.
std::string lesson_file_utf8(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return utf16_to_utf8(bytes.substr(2), true);
  if (bytes.starts_with("\xFE\xFF")) return utf16_to_utf8(bytes.substr(2), false);
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const auto first = bytes.find_first_not_of(" \t\r\n");
  const bool object_like =
      first != std::string_view::npos &&
      (bytes[first] == '{' || (bytes[first] == '\0' && first + 1 < bytes.size() && bytes[first + 1] == '{'));
  if (object_like && (!text::valid_utf8(bytes) || bytes.find('\0') != std::string_view::npos))
    fail(std::string(kWrongEncoding));
  return std::string(bytes);
}

}  // namespace

json lessons_get(const config::LessonStore& store) {
  json list = json::array();
  for (const Lesson& lesson : store.lessons) list.push_back(to_json(lesson));
  return list;
}

json lessons_save(config::LessonStore& store, const json& lessons) {
  if (!lessons.is_array()) fail("invalid lessons: not an array");
  if (lessons.size() > config::kMaxLessons)
    fail(fmt::format("最多 {} 节课（现有 {} 节）", config::kMaxLessons, lessons.size()));
  Lessons list;
  for (std::size_t i = 0; i < lessons.size(); ++i) list.push_back(lesson_from_json(lessons[i], fmt::format("lesson {}", i + 1)));
  for (const Lesson& lesson : list) require_valid(lesson);
  if (auto error = config::save_lessons(store, std::move(list)); !error.empty()) fail(std::move(error));
  return lessons_get(store);
}

json lesson_export(const shell::SaveDialog& dialog, const json& lesson) {
  const Lesson checked = lesson_from_json(lesson, "lesson");
  require_valid(checked);
  shell::SaveDialogRequest request = kExportDialog;
  request.suggested_name = file_name_for(checked.name);
  std::optional<std::filesystem::path> path;
  try {
    path = dialog(request);
  } catch (const std::runtime_error& error) {
    fail(error.what());  // the chosen location is not a file-system path
  }
  if (!path) return "";
  // Where the user chose: a link at the name is replaced, never written through.
  if (const auto error = files::write_file(*path, lesson_file_text(checked), files::Owner::user).error)
    fail("写入文件失败：" + error.message());
  return path->string();
}

json lesson_import(const shell::OpenDialog& dialog) {
  std::optional<std::filesystem::path> path;
  try {
    path = dialog(kImportDialog);
  } catch (const std::runtime_error& error) {
    fail(error.what());
  }
  if (!path) return nullptr;
  // A FIFO or device is refused, never waited on.
  const files::FileText file = files::read_file(*path, kMaxLessonFileBytes);
  if (file.error == std::errc::file_too_large) fail(fmt::format("课堂文件过大（超过 {} MB）", kMaxLessonFileBytes >> 20));
  if (file.error) fail("读取文件失败：" + file.error.message());
  const ImportedLesson imported = parse_lesson_file(file.text);
  return {{"lesson", to_json(imported.lesson)}, {"skipped", imported.skipped}};
}

std::string lesson_file_text(const Lesson& lesson) {
  json file = {{"format", kFileFormat}, {"version", kFileVersion}};
  file.update(to_json(lesson));
  json& items = file["modules"];
  for (json& item : items)
    if (const std::string_view colour = config::sheet_colour(item.get<std::string>()); !colour.empty())
      item = json{{"sheet", colour}};
  return file.dump(2) + "\n";
}

ImportedLesson parse_lesson_file(std::string_view bytes) {
  const json file = json::parse(lesson_file_utf8(bytes), nullptr, false);
  if (file.is_discarded()) fail("不是 Lumifa 课堂文件：内容不是有效的 JSON");
  const auto format = file.is_object() ? file.find("format") : file.end();
  if (!file.is_object() || format == file.end() || *format != std::string(kFileFormat)) fail("不是 Lumifa 课堂文件");
  const auto version = file.find("version");
  if (version == file.end() || !version->is_number_integer()) fail("不是 Lumifa 课堂文件：缺少格式版本");
  if (version->get<std::int64_t>() < kFirstVersion || version->get<std::int64_t>() > kFileVersion)
    fail(fmt::format("课堂文件的格式版本 {} 不受此版本支持", version->get<std::int64_t>()));
  if (const auto notes = file.find("notes"); notes != file.end() && !is_string_array(*notes))
    fail("不是 Lumifa 课堂文件：备注不是一列文字");
  ImportedLesson imported;
  try {
    imported.lesson = lesson_from_json(file, "lesson");
  } catch (const ipc::CommandError&) {
    fail("不是 Lumifa 课堂文件：缺少课堂名称或动画列表");
  }
  auto& modules = imported.lesson.modules;
  const auto unknown = [](const std::string& id) {
    return !is_sheet(id) && std::find(KNOWN_ANIM_IDS.begin(), KNOWN_ANIM_IDS.end(), id) == KNOWN_ANIM_IDS.end();
  };
  for (const auto& id : modules)
    if (unknown(id) && std::find(imported.skipped.begin(), imported.skipped.end(), id) == imported.skipped.end())
      imported.skipped.push_back(id);
  const bool had_modules =
      std::any_of(modules.begin(), modules.end(), [](const std::string& id) { return !is_sheet(id); });
  auto& notes = imported.lesson.notes;
  // Each note leaves with its module.
  if (notes.size() == modules.size())
    for (std::size_t i = notes.size(); i-- > 0;)
      if (unknown(modules[i])) notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
  std::erase_if(modules, unknown);
  config::normalize_notes(imported.lesson);
  if (had_modules && std::all_of(modules.begin(), modules.end(), is_sheet))
    fail(fmt::format("课堂文件里的动画此版本都没有（{}），没有导入", fmt::join(imported.skipped, "、")));
  require_valid(imported.lesson);
  return imported;
}

}  // namespace lumifa::commands
