// The host commands that read and save the lessons, and export and import one lesson as a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_config/lessons.hpp"
#include "shell/shell.hpp"

namespace lumifa::commands {

/// The rejections of a dialog asked for while a lesson export or import is under way
/// (one_at_a_time.hpp).
inline constexpr const char* kLessonExportBusy = "另一个课堂正在导出，请先完成或取消它";
inline constexpr const char* kLessonImportBusy = "另一个课堂文件正在导入，请先完成或取消它";

/// A lesson file is not read past this size.
inline constexpr std::size_t kMaxLessonFileBytes = 1 << 20;

/// Returns the stored lessons: [{"name": …, "modules": [ids…], "notes": [texts…]}, …] in their
/// order; "notes" (one per module) only for a lesson that has notes.
nlohmann::json lessons_get(const config::LessonStore& store);

/// Validates the whole list (shapes, bounds, known module ids), writes it to lessons.toml and
/// returns what was stored (names trimmed). Throws ipc::CommandError with the first fault, or
/// when the file cannot be written; nothing changes then.
nlohmann::json lessons_save(config::LessonStore& store, const nlohmann::json& lessons);

/// Validates one lesson like lessons_save, asks for a destination with `dialog` (titled 导出课堂,
/// filter "Lumifa 课堂", *.lumifa-lesson, starting in the Documents folder) and writes the lesson
/// file there (files::write_file as the user's file: a link at the name is replaced, never written
/// through). Returns the written path, or "" when the dialog was cancelled. Runs on a worker thread.
nlohmann::json lesson_export(const shell::SaveDialog& dialog, const nlohmann::json& lesson);

/// Asks for a lesson file with `dialog` (titled 导入课堂, same filter and folder) and reads it
/// (files::read_file: a FIFO or device is refused without waiting on it). Returns
/// {"lesson": {…}, "skipped": [id…]} — the module ids this version does not know, left out — or null
/// when the dialog was cancelled. Throws ipc::CommandError for a file that cannot be read or is
/// not a valid lesson file. Runs on a worker thread.
nlohmann::json lesson_import(const shell::OpenDialog& dialog);

/// The text of a lesson file: a JSON object with the format name, its version (2), the name, the
/// items (module ids as strings, sheets as {"sheet": "white" | "black"}), keepInk when off and,
/// when the lesson has notes, the notes (one per item).
std::string lesson_file_text(const config::Lesson& lesson);

/// A lesson read from a lesson file, with the unknown module ids left out (each once, in file order).
struct ImportedLesson {
  config::Lesson lesson;
  std::vector<std::string> skipped;
};

/// Reads the bytes of a lesson file: UTF-8 (with or without a byte-order mark) or UTF-16 with its
/// byte-order mark, version 1 or 2. Throws ipc::CommandError when it is not a valid lesson file, names another
/// encoding (GBK, UTF-16 without a mark) when the text is in one, and refuses a file none of whose
/// modules this version has.
ImportedLesson parse_lesson_file(std::string_view text);

}  // namespace lumifa::commands
