/*
 * Runs one stage capture from arguments to result. The slot taken by admit is released when the
 * call ends; then come the rectangle check, the dialog slot when saving, the snapshot, and last
 * the clipboard or the save dialog and file. Platform errors arrive as std::runtime_error and
 * leave as CommandError.
 */
#include "commands/capture_cmd.hpp"

#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "commands/export_cmd.hpp"
#include "files/write_file.hpp"

namespace lumifa::commands {
namespace {

using ipc::CommandError;

shell::CssRect checked_rect(const ipc::Args& args) {
  const shell::CssRect rect{args.number("x"), args.number("y"), args.number("width"), args.number("height")};
  // Tested first because NaN compares false with everything and would pass both range checks
  // below.
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
    throw CommandError{"截图区域无效：坐标和尺寸必须是有限的数"};
  if (rect.x < 0 || rect.y < 0) throw CommandError{"截图区域无效：x 和 y 不能为负数"};
  if (rect.width <= 0 || rect.height <= 0) throw CommandError{"截图区域无效：宽度和高度必须大于 0"};
  return rect;
}

// Width and height from a PNG's header.
nlohmann::json png_size(const std::string& png) {
  // Reads a big-endian 32-bit number: the bytes 00 00 03 20 give 800.
  const auto at = [&png](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])) << 24 | static_cast<unsigned char>(png[i + 1]) << 16 |
           static_cast<unsigned char>(png[i + 2]) << 8 | static_cast<unsigned char>(png[i + 3]);
  };
  // Width and height fill bytes 16 to 23, after the 8-byte signature and the length and type of
  // the first chunk.
  if (png.size() < 24) return {{"width", 0}, {"height", 0}};
  return {{"width", at(16)}, {"height", at(20)}};
}

}  // namespace

void StageCapture::admit() { captures_.claim(kCaptureBusy); }

nlohmann::json StageCapture::operator()(const ipc::Args& args) {
  // Stands before the first check that can throw, so a refused rectangle gives the slot back too.
  Release release{captures_};
  const shell::CssRect rect = checked_rect(args);
  const bool copy = args.boolean("copy");
  // The page names the picture; a suggestion with path syntax would choose the dialog's folder.
  const std::string name = copy ? std::string() : export_file_name(args.string("name"));
  // Saving opens a dialog: one of those at a time, whichever command opens it.
  std::optional<Release> dialog;
  if (!copy) {
    // Claimed before the Release exists: if the claim throws, the slot of the other holder is not
    // released.
    dialogs_->claim(kCaptureBusy);
    dialog.emplace(*dialogs_);
  }

  shell::Snapshot shot;
  try {
    shot = ops_.snapshot_png(rect);
  } catch (const std::runtime_error& error) {
    throw CommandError{std::string("截图失败：") + error.what()};
  }
  if (shot.png.empty())
    throw CommandError{fmt::format("截图区域无效：超出窗口的可见范围（{:g} × {:g}）", shot.view_width, shot.view_height)};

  if (copy) {
    try {
      ops_.copy_png_to_clipboard(shot.png);
    } catch (const std::runtime_error& error) {
      throw CommandError{std::string("复制到剪贴板失败：") + error.what()};
    }
    return png_size(shot.png);
  }

  std::optional<std::filesystem::path> path;
  try {
    path = ops_.save_dialog({"PNG 图片", {"png"}, name});
  } catch (const std::runtime_error& error) {
    // The chosen location is not a file-system path.
    throw CommandError{error.what()};
  }
  // Cancelling is a normal outcome, not an error.
  if (!path) return "";
  if (const auto error = files::write_file(*path, shot.png, files::Owner::user).error)
    throw CommandError{"写入文件失败：" + error.message()};
  return path->string();
}

}  // namespace lumifa::commands
