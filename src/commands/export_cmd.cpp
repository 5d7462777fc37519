/*
 * Turns a page's name into a file name that a dialog can suggest, then asks for the destination
 * and writes the bytes there. export_png is the PNG case of save_file, with a suggestion that
 * export_file_name builds through file_name_for. No state is kept between calls. A
 * std::runtime_error from the dialog and a failed write both leave as ipc::CommandError.
 */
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

// Whether `name` ends in `extension` (".png"), in any case.
bool ends_with(std::string_view name, std::string_view extension) {
  // A shorter name must leave here: the unsigned subtraction below would wrap and substr would
  // throw.
  if (name.size() < extension.size()) return false;
  std::string tail(name.substr(name.size() - extension.size()));
  // Only the name is lowered, so `extension` must already be lower case to match.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == extension;
}

}  // namespace

std::string export_file_name(std::string_view name) { return file_name_for(name, ".png", "图表"); }

std::string file_name_for(std::string_view name, std::string_view extension, std::string_view fallback) {
  const std::string clean = shell::safe_file_name(name);
  const bool has_extension = ends_with(clean, extension);
  const std::size_t length = extension.size();
  // An ending already present keeps its case: "Plot.PNG" splits into "Plot" and ".PNG", while
  // "Plot" gets ".png".
  const std::string ending = has_extension ? clean.substr(clean.size() - length) : std::string(extension);
  std::string stem = has_extension ? clean.substr(0, clean.size() - length) : clean;
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
  if (stem.empty()) stem = fallback;
  // Cut at a character boundary so the name with its extension fits a file system's limit.
  if (std::size_t cut = kMaxNameBytes - length; stem.size() > cut) {
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    // With ".png" the cut starts at 251; a stem of three-byte characters backs up to 249, so 83
    // whole characters stay.
    stem.resize(cut);
  }
  return stem + ending;
}

nlohmann::json export_png(const shell::SaveDialog& dialog, std::string_view name, std::span<const std::uint8_t> png) {
  return save_file(dialog, {"PNG 图片", {"png"}, export_file_name(name)}, png);
}

nlohmann::json save_file(const shell::SaveDialog& dialog, const shell::SaveDialogRequest& request,
                         std::span<const std::uint8_t> data) {
  std::optional<std::filesystem::path> path;
  try {
    path = dialog(request);
  } catch (const std::runtime_error& error) {
    // The chosen location is not a file-system path.
    throw ipc::CommandError{error.what()};
  }
  if (!path) return "";

  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  if (const auto error = files::write_file(*path, bytes, files::Owner::user).error)
    throw ipc::CommandError{"写入文件失败：" + error.message()};
  return path->string();
}

}  // namespace lumifa::commands
