#include "commands/export_cmd.hpp"

#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>

#include "files/write_file.hpp"
#include "ipc/dispatch.hpp"
#include "shell/safe_file_name.hpp"

namespace lumifa::commands {
namespace {

// Longest file name most file systems take, in bytes.
constexpr std::size_t kMaxNameBytes = 255;

bool ends_with_png(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

}  // namespace

std::string export_file_name(std::string_view name) {
  const std::string clean = shell::safe_file_name(name);
  const bool has_extension = ends_with_png(clean);
  const std::string extension = has_extension ? clean.substr(clean.size() - 4) : ".png";
  std::string stem = has_extension ? clean.substr(0, clean.size() - 4) : clean;
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  if (stem.empty()) stem = "图表";
  // Cut at a character boundary so the name with its extension fits a file system's limit.
  if (std::size_t cut = kMaxNameBytes - 4; stem.size() > cut) {
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return stem + extension;
}

nlohmann::json export_png(const shell::SaveDialog& dialog, std::string_view name, std::span<const std::uint8_t> png) {
  std::optional<std::filesystem::path> path;
  try {
    path = dialog({"PNG 图片", {"png"}, export_file_name(name)});
  } catch (const std::runtime_error& error) {
    // The chosen location is not a file-system path.
    throw ipc::CommandError{error.what()};
  }
  if (!path) return "";

  const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
  if (const auto error = files::write_file(*path, bytes, files::Owner::user).error)
    throw ipc::CommandError{"写入文件失败：" + error.message()};
  return path->string();
}

}  // namespace lumifa::commands
