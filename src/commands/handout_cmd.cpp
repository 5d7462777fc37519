/*
 * Checks the arguments of two exports and hands finished bytes to save_file, which runs the dialog
 * and the write. deck_export takes its bytes ready-made from the call; handout_export first turns
 * the arguments into a shell::Handout with handout_of and has `pdf` lay it out. Input is checked
 * before save_file is reached, so a refused call shows no dialog.
 */
#include "commands/handout_cmd.hpp"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "commands/export_cmd.hpp"

namespace lumifa::commands {
namespace {

using ipc::CommandError;
using ipc::Json;

// Borrows the text's memory, so `text` must outlive the span; handout_export keeps its document
// alive through save_file.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A member of a module's record that is text, or "" when `optional` and it is left out.
std::string text_member(const Json& module, std::size_t number, const char* key, bool optional) {
  const auto found = module.find(key);
  if (found == module.end() && optional) return {};
  // A member that is present must be text even when optional: null or a number is refused, not
  // read as "".
  if (found == module.end() || !found->is_string())
    throw CommandError{"讲义内容无效：第 " + std::to_string(number) + " 个动画的「" + key + "」不是文字"};
  return found->get<std::string>();
}

}  // namespace

nlohmann::json deck_export(const shell::SaveDialog& dialog, const ipc::Args& args) {
  const std::string& name = args.string("name");
  const auto& data = args.bytes("data");
  // A .pptx file is a zip archive: it starts with a local file header.
  static constexpr std::string_view kZip = "PK\x03\x04";
  // The size is tested first, since std::equal reads four bytes of `data` without a bound of its
  // own.
  if (data.size() < kZip.size() || !std::equal(kZip.begin(), kZip.end(), data.begin()))
    throw CommandError{"幻灯片文件无效：不是 .pptx 文件"};
  shell::SaveDialogRequest request{"PowerPoint 演示文稿", {"pptx"}, file_name_for(name, ".pptx", "课堂")};
  request.title = "导出幻灯片";
  request.folder = shell::DialogFolder::documents;
  return save_file(dialog, request, data);
}

shell::Handout handout_of(const ipc::Args& args) {
  shell::Handout handout{args.string("name"), {}};
  const Json& modules = args.array("modules");
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const Json& module = modules[i];
    if (!module.is_object()) throw CommandError{"讲义内容无效：第 " + std::to_string(i + 1) + " 个动画不是一条记录"};
    // Pictures are keyed from 0 but errors count from 1: the third module takes "picture2" and is
    // named as 3.
    const auto& png = args.bytes("picture" + std::to_string(i));
    handout.modules.push_back({text_member(module, i + 1, "title", false),
                               text_member(module, i + 1, "description", true),
                               text_member(module, i + 1, "notes", true), std::string(png.begin(), png.end())});
  }
  return handout;
}

nlohmann::json handout_export(const shell::SaveDialog& dialog, const HandoutPdf& pdf, const ipc::Args& args) {
  const shell::Handout handout = handout_of(args);
  std::string document;
  try {
    document = pdf(handout);
  } catch (const std::runtime_error& error) {
    throw CommandError{std::string("导出讲义失败：") + error.what()};
  }
  shell::SaveDialogRequest request{"PDF 文档", {"pdf"}, file_name_for(handout.title, ".pdf", "讲义")};
  request.title = "导出讲义";
  request.folder = shell::DialogFolder::documents;
  return save_file(dialog, request, bytes_of(document));
}

}  // namespace lumifa::commands
