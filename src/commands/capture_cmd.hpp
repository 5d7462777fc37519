// The stage picture command: a PNG of a rectangle of the page as it is on screen, saved where the
// user says in the save dialog or put on the system clipboard.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "ipc/dispatch.hpp"
#include "shell/shell.hpp"

namespace lumifa::commands {

/// What a capture needs from the platform; the shell's operations of the same names.
struct CaptureOps {
  std::function<shell::Snapshot(const shell::CssRect&)> snapshot_png;
  shell::SaveDialog save_dialog;
  std::function<void(const std::string& png)> copy_png_to_clipboard;
};

/// `capture_stage` with "x", "y", "width", "height" (numbers: the rectangle in CSS pixels),
/// "copy" (boolean) and, when saving, "name" (suggested as export_file_name(name)). Takes the picture first,
/// then saves it through the dialog (filter "PNG 图片"; result: the path, or "" when cancelled) or
/// copies it (result: {"width", "height"} of the picture in pixels). One capture runs at a time.
/// Rejects with "截图区域无效：…" for a rectangle that is negative, empty or outside the view,
/// "正在截图：…" while another capture runs, "截图失败：…", "复制到剪贴板失败：…" or
/// "写入文件失败：…". A failed save leaves no file behind and an existing file unchanged.
/// Runs on a worker thread.
class StageCapture {
 public:
  explicit StageCapture(CaptureOps ops) : ops_(std::move(ops)) {}
  nlohmann::json operator()(const ipc::Args& args);

 private:
  CaptureOps ops_;
  std::atomic<bool> busy_ = false;
};

}  // namespace lumifa::commands
