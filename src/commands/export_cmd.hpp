// The PNG export command: decodes the image and writes it where the user says in a save dialog.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/shell.hpp"

namespace lumifa::commands {

/// Decodes `data` (strict standard base64), asks for a destination with `dialog` (filter
/// "PNG 图片", *.png, `name` suggested) and writes the bytes there. Returns the written path, or
/// "" when the dialog was cancelled. Throws ipc::CommandError "图片数据解码失败：…" for bad data,
/// "写入文件失败：…" when the file cannot be written, or the dialog's own error text.
/// Runs on a worker thread: the dialog blocks it, never the event loop.
nlohmann::json export_png(const shell::SaveDialog& dialog, std::string_view name, std::string_view data);

}  // namespace lumifa::commands
