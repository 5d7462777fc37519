// The stage picture command: a PNG of a rectangle of the page as it is on screen, saved where the
// user says in the save dialog or put on the system clipboard.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/one_at_a_time.hpp"
#include "ipc/dispatch.hpp"
#include "shell/shell.hpp"

namespace lumifa::commands {

/// The rejection of a capture asked for while another one runs, and of a dialog while a
/// capture's save is under way.
inline constexpr const char* kCaptureBusy = "正在截图：请等上一次截图完成";

/// What a capture needs from the platform; the shell's operations of the same names.
struct CaptureOps {
  std::function<shell::Snapshot(const shell::CssRect&)> snapshot_png;
  shell::SaveDialog save_dialog;
  std::function<void(const std::string& png)> copy_png_to_clipboard;
};

/// `capture_stage` with "x", "y", "width", "height" (numbers: the rectangle in CSS pixels),
/// "copy" (boolean) and, when saving, "name" (suggested as export_file_name(name)). Takes the picture first,
/// then saves it through the dialog (filter "PNG 图片"; result: the path, or "" when cancelled) or
/// copies it (result: {"width", "height"} of the picture in pixels). One capture runs at a time,
/// and a save shares `dialogs` with the other commands that open a dialog. Rejects with
/// "截图区域无效：…" for a rectangle that is negative, empty or outside the view, kCaptureBusy
/// while another capture runs, the holder's text while another dialog is open, "截图失败：…",
/// "复制到剪贴板失败：…" or "写入文件失败：…". A failed save leaves no file behind and an
/// existing file unchanged. Runs on a worker thread, admitted by `admit` before it is queued.
class StageCapture {
 public:
  explicit StageCapture(CaptureOps ops, std::shared_ptr<OneAtATime> dialogs = std::make_shared<OneAtATime>())
      : ops_(std::move(ops)), dialogs_(std::move(dialogs)) {}
  /// Takes the capture slot; throws ipc::CommandError kCaptureBusy while another capture runs.
  void admit();
  /// Runs an admitted capture and gives the slot back.
  nlohmann::json operator()(const ipc::Args& args);

 private:
  CaptureOps ops_;
  OneAtATime captures_;
  std::shared_ptr<OneAtATime> dialogs_;
};

}  // namespace lumifa::commands
