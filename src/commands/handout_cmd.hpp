// The lesson's two exports that leave the app: its slides, made by the page as a .pptx file, and
// its handout, laid out by the platform as a PDF; each saved where the user says.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "ipc/dispatch.hpp"
#include "shell/shell.hpp"

namespace lumifa::commands {

/// The rejections of a dialog asked for while one of these exports is under way (one_at_a_time.hpp).
inline constexpr const char* kDeckExportBusy = "幻灯片正在导出，请先完成或取消它";
inline constexpr const char* kHandoutExportBusy = "讲义正在导出，请先完成或取消它";

/// Makes a handout's PDF bytes (shell::Shell::handout_pdf).
using HandoutPdf = std::function<std::string(const shell::Handout&)>;

/// `deck_export` with "name" (the lesson's name) and "data" (bytes: the .pptx file the page
/// made). Refuses bytes that are not a zip archive with "幻灯片文件无效：…" before any dialog,
/// then saves them as save_file does (filter "PowerPoint 演示文稿", *.pptx, the name as
/// file_name_for(name, ".pptx", "课堂")). Returns the path, or "" when cancelled.
nlohmann::json deck_export(const shell::SaveDialog& dialog, const ipc::Args& args);

/// The handout a `handout_export` call describes: "name" (the lesson's name), "modules" (an array
/// of objects with the strings "title", "description" and "notes"; a missing or empty
/// "description" or "notes" is left out) and, for module i counted from 0, the bytes "picture<i>"
/// (its PNG; empty for none). Throws ipc::CommandError "讲义内容无效：…" for anything else.
shell::Handout handout_of(const ipc::Args& args);

/// `handout_export`: makes the PDF of handout_of(args) with `pdf` first, so that bad input or a
/// failed layout ("导出讲义失败：…") never opens the dialog, then saves it as save_file does
/// (filter "PDF 文档", *.pdf, file_name_for(name, ".pdf", "讲义")). Returns the path, or "" when
/// cancelled.
nlohmann::json handout_export(const shell::SaveDialog& dialog, const HandoutPdf& pdf, const ipc::Args& args);

}  // namespace lumifa::commands
