// The PNG export command: writes the image's bytes where the user says in a save dialog.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/shell.hpp"

namespace lumifa::commands {

/// The rejection of an export asked for while another one is under way.
inline constexpr const char* kExportBusy = "另一张图片正在导出，请先完成或取消它";

/// Asks for a destination with `dialog` (filter "PNG 图片", *.png, `export_file_name(name)`
/// suggested) and writes `png`, the file's bytes, there atomically. Returns the written path, or
/// "" when the dialog was cancelled. Throws ipc::CommandError "写入文件失败：…" when the file
/// cannot be written, or the dialog's own error text. Runs on a worker thread: the dialog blocks
/// it, never the event loop.
nlohmann::json export_png(const shell::SaveDialog& dialog, std::string_view name, std::span<const std::uint8_t> png);

/// The file name a save dialog may suggest for a page's `name`: its last path component only,
/// without control, format or bidirectional characters, leading dots or "~", and ending in
/// ".png"; "图表.png" when nothing is left. The dialog reads path syntax in a suggestion
/// ("../x", "~/x", "/x" choose the folder), so a page must never get to pass one.
std::string export_file_name(std::string_view name);

/// One export at a time: a second one, while a dialog is open or a file is being written, is
/// refused at once instead of queueing behind it.
class ExportSlot {
 public:
  /// Takes the slot; throws ipc::CommandError kExportBusy when it is taken.
  void claim();
  /// Gives the slot back.
  void release() { busy_ = false; }

 private:
  std::atomic<bool> busy_{false};
};

}  // namespace lumifa::commands
