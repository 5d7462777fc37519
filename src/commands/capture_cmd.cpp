#include "commands/capture_cmd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

namespace lumifa::commands {
namespace {

using ipc::CommandError;

std::error_code last_error() { return {errno, std::generic_category()}; }

// Writes the bytes to a temporary file beside the target, flushes it to the disk and renames it
// over the target: a failed save leaves no partial file, and an existing file stays whole.
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view bytes) {
  std::string temp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return last_error();
  std::error_code error;
  for (std::size_t done = 0; done < bytes.size() && !error;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n >= 0) done += static_cast<std::size_t>(n);
    else if (errno != EINTR) error = last_error();
  }
  // mkstemp makes the file private; a saved picture is an ordinary document.
  if (!error && ::fchmod(fd, 0644) != 0) error = last_error();
  if (!error && ::fsync(fd) != 0) error = last_error();
  if (::close(fd) != 0 && !error) error = last_error();
  if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = last_error();
  if (error) ::unlink(temp.c_str());
  return error;
}

shell::CssRect checked_rect(const ipc::Args& args) {
  const shell::CssRect rect{args.number("x"), args.number("y"), args.number("width"), args.number("height")};
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height))
    throw CommandError{"截图区域无效：坐标和尺寸必须是有限的数"};
  if (rect.x < 0 || rect.y < 0) throw CommandError{"截图区域无效：x 和 y 不能为负数"};
  if (rect.width <= 0 || rect.height <= 0) throw CommandError{"截图区域无效：宽度和高度必须大于 0"};
  return rect;
}

// Width and height from a PNG's header.
nlohmann::json png_size(const std::string& png) {
  const auto at = [&png](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])) << 24 | static_cast<unsigned char>(png[i + 1]) << 16 |
           static_cast<unsigned char>(png[i + 2]) << 8 | static_cast<unsigned char>(png[i + 3]);
  };
  if (png.size() < 24) return {{"width", 0}, {"height", 0}};
  return {{"width", at(16)}, {"height", at(20)}};
}

// Clears the busy flag when the capture ends, however it ends.
struct Release {
  std::atomic<bool>& busy;
  ~Release() { busy = false; }
};

}  // namespace

nlohmann::json StageCapture::operator()(const ipc::Args& args) {
  const shell::CssRect rect = checked_rect(args);
  const bool copy = args.boolean("copy");
  const std::string name = copy ? std::string() : args.string("name");

  if (busy_.exchange(true)) throw CommandError{"正在截图：请等上一次截图完成"};
  Release release{busy_};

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
  if (!path) return "";
  if (const auto error = write_whole_file(*path, shot.png)) throw CommandError{"写入文件失败：" + error.message()};
  return path->string();
}

}  // namespace lumifa::commands
