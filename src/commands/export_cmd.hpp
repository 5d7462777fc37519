// The PNG export command: writes the image's bytes where the user says in a save dialog.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/shell.hpp"

namespace lumifa::commands {

/// The rejection of a dialog asked for while an export is under way (one_at_a_time.hpp).
inline constexpr const char* kExportBusy = "另一张图片正在导出，请先完成或取消它";

/// Asks for a destination with `dialog` (filter "PNG 图片", *.png, `export_file_name(name)`
/// suggested) and writes `png`, the file's bytes, there with files::write_file as the user's file
/// (whole or not at all; a link at the name is replaced). Returns the written path, or "" when the
/// dialog was cancelled. Throws ipc::CommandError "写入文件失败：…" when the file cannot be
/// written, or the dialog's own error text. Runs on a worker thread: the dialog blocks it, never
/// the event loop.
nlohmann::json export_png(const shell::SaveDialog& dialog, std::string_view name, std::span<const std::uint8_t> png);

/// Asks for a destination with `dialog` and writes `data` there as export_png does (whole or not
/// at all, as the user's file). Returns the written path, or "" when the dialog was cancelled.
nlohmann::json save_file(const shell::SaveDialog& dialog, const shell::SaveDialogRequest& request,
                         std::span<const std::uint8_t> data);

/// The file name a save dialog may suggest for a page's `name`: its last path component only,
/// without control, format or bidirectional characters, leading dots or "~", and ending in
/// ".png"; "图表.png" when nothing is left. The dialog reads path syntax in a suggestion
/// ("../x", "~/x", "/x" choose the folder), so a page must never get to pass one.
std::string export_file_name(std::string_view name);

/// export_file_name for another kind of file: ending in `extension` (".pptx", lower case), and
/// `fallback` when nothing of `name` is left.
std::string file_name_for(std::string_view name, std::string_view extension, std::string_view fallback);

}  // namespace lumifa::commands
