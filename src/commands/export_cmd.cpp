#include "commands/export_cmd.hpp"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>

#include "commands/base64.hpp"
#include "ipc/dispatch.hpp"
#include "platform/files.hpp"

namespace lumifa::commands {
namespace {

// Creates the file or replaces its whole content; returns the OS error, if any.
std::error_code write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::FILE* file = platform::open_file(path, "wb");
  if (!file) return {errno, std::generic_category()};
  std::error_code error;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0)
    error = {errno, std::generic_category()};
  if (std::fclose(file) != 0 && !error) error = {errno, std::generic_category()};
  return error;
}

}  // namespace

nlohmann::json export_png(const shell::SaveDialog& dialog, std::string_view name, std::string_view data) {
  std::string bytes, fault;
  if (!decode_base64(data, bytes, fault)) throw ipc::CommandError{"图片数据解码失败：" + fault};

  std::optional<std::filesystem::path> path;
  try {
    path = dialog({"PNG 图片", {"png"}, std::string(name)});
  } catch (const std::runtime_error& error) {
    // The chosen location is not a file-system path.
    throw ipc::CommandError{error.what()};
  }
  if (!path) return "";

  if (const auto error = write_file(*path, bytes)) throw ipc::CommandError{"写入文件失败：" + error.message()};
  return path->string();
}

}  // namespace lumifa::commands
