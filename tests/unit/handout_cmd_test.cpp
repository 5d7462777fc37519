/*
 * These tests check how a lesson is exported as a PDF handout or a slide deck. A handout's
 * arguments are read into a Handout, laid out by a function the test supplies, and only then is
 * the save dialog asked for a place; a deck arrives as finished bytes that are checked before the
 * dialog opens. Dialog records each request, so a test can prove that refused input never reached
 * it. A cancelled dialog gives an empty result and no file.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "commands/handout_cmd.hpp"
#include "support.hpp"

using lumifa::commands::deck_export;
using lumifa::commands::handout_export;
using lumifa::commands::handout_of;
using lumifa::ipc::Args;
using lumifa::ipc::CommandError;
using lumifa::ipc::Json;
using lumifa::shell::Handout;
using lumifa::shell::SaveDialogRequest;
using lumifa::testing::read_file;
using lumifa::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// Wraps the text as a binary JSON value, not a string, which is also what lets it hold bytes that
// are not valid UTF-8, such as 0x89.
Json bytes(std::string_view text) { return Json::binary(std::vector<std::uint8_t>(text.begin(), text.end())); }

// The error text a call is rejected with ("" when it is not).
template <typename Call>
std::string rejection(Call&& call) {
  // An exception of another type passes through and fails the test, so a layout's runtime_error
  // has to be converted by the command itself.
  try {
    call();
  } catch (const CommandError& error) {
    return error.value.get<std::string>();
  }
  return "";
}

// A dialog that answers with `answer` and records what it was asked.
struct Dialog {
  std::optional<fs::path> answer;
  std::vector<SaveDialogRequest> asked;
  // The function reads the answer when it is called, through this object, which must outlive it.
  // An empty answer means that the user cancelled.
  lumifa::shell::SaveDialog fn() {
    return [this](const SaveDialogRequest& r) {
      asked.push_back(r);
      return answer;
    };
  }
};

// The first module has every text and the second only a title, to cover the defaults. Pictures are
// separate arguments numbered from 0 in module order, while error messages count modules from 1.
Json two_modules() {
  return {{"name", "第一课/金属"},
          {"modules", Json::array({{{"title", "材料四面体"}, {"description", "四个要素"}, {"notes", "先讲结构"}},
                                   {{"title", "显微镜"}}})},
          {"picture0", bytes("\x89PNG-a")},
          {"picture1", bytes("")}};
}

TEST(Handout, ReadsEveryModuleWithItsPictureAndLeavesOutMissingText) {
  const Handout handout = handout_of(Args("handout_export", two_modules()));
  EXPECT_EQ(handout.title, "第一课/金属");
  ASSERT_EQ(handout.modules.size(), 2U);
  EXPECT_EQ(handout.modules[0].title, "材料四面体");
  EXPECT_EQ(handout.modules[0].description, "四个要素");
  EXPECT_EQ(handout.modules[0].notes, "先讲结构");
  EXPECT_EQ(handout.modules[0].png, "\x89PNG-a");
  EXPECT_EQ(handout.modules[1].description, "");
  EXPECT_EQ(handout.modules[1].notes, "");
  // An empty picture is accepted as "no picture"; leaving the argument out is an error, as the
  // next test shows.
  EXPECT_EQ(handout.modules[1].png, "");
}

TEST(Handout, RefusesRecordsThatAreNotAModuleOrLackAPicture) {
  struct Case {
    const char* what;
    std::function<void(Json&)> spoil;
    std::string error;
  };
  const Case cases[] = {
      {"a module that is text", [](Json& a) { a["modules"][1] = "显微镜"; }, "讲义内容无效：第 2 个动画不是一条记录"},
      {"no title", [](Json& a) { a["modules"][0].erase("title"); }, "讲义内容无效：第 1 个动画的「title」不是文字"},
      {"notes that are a number", [](Json& a) { a["modules"][1]["notes"] = 3; }, "讲义内容无效：第 2 个动画的「notes」不是文字"},
      {"a missing picture", [](Json& a) { a.erase("picture1"); }, "invalid args `picture1`"},
  };
  for (const auto& c : cases) {
    // Each case spoils a fresh copy, so one fault can't hide another.
    Json args = two_modules();
    c.spoil(args);
    // Searches for the expected text instead of comparing the whole, so the message may say more
    // around it.
    EXPECT_NE(rejection([&] { handout_of(Args("handout_export", args)); }).find(c.error), std::string::npos) << c.what;
  }
}

TEST(HandoutExport, WritesTheLaidOutPdfWhereTheDialogSays) {
  TempDir dir;
  Dialog dialog{dir.path() / "讲义.pdf", {}};
  std::size_t pages = 0;
  const auto pdf = [&pages](const Handout& h) {
    pages = h.modules.size();
    return std::string("%PDF-1.5 made");
  };
  EXPECT_EQ(handout_export(dialog.fn(), pdf, Args("handout_export", two_modules())), (dir.path() / "讲义.pdf").string());
  EXPECT_EQ(pages, 2U);
  EXPECT_EQ(read_file(dir.path() / "讲义.pdf"), "%PDF-1.5 made");
  ASSERT_EQ(dialog.asked.size(), 1U);
  EXPECT_EQ(dialog.asked[0].suggested_name, "金属.pdf") << "only the name's last component is suggested";
  EXPECT_EQ(dialog.asked[0].extensions, std::vector<std::string>{"pdf"});
  EXPECT_EQ(dialog.asked[0].title, "导出讲义");
}

TEST(HandoutExport, AFailedLayoutOpensNoDialogAndACancelWritesNothing) {
  TempDir dir;
  Dialog dialog{dir.path() / "讲义.pdf", {}};
  const auto broken = [](const Handout&) -> std::string { throw std::runtime_error("第 1 个动画的图片不是可读的 PNG"); };
  EXPECT_EQ(rejection([&] { handout_export(dialog.fn(), broken, Args("handout_export", two_modules())); }),
            "导出讲义失败：第 1 个动画的图片不是可读的 PNG");
  // The layout runs before the dialog, so the user is never asked where to save a handout that
  // can't be made.
  EXPECT_TRUE(dialog.asked.empty());

  dialog.answer.reset();
  EXPECT_EQ(handout_export(dialog.fn(), [](const Handout&) { return std::string("%PDF"); }, Args("handout_export", two_modules())),
            "");
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(DeckExport, SavesAZipUnderTheLessonsNameAndRefusesAnythingElse) {
  TempDir dir;
  Dialog dialog{dir.path() / "课.pptx", {}};
  // The length is given explicitly: "PK", two control bytes, a space and "slides" make 11.
  const std::string zip("PK\x03\x04 slides", 11);
  EXPECT_EQ(deck_export(dialog.fn(), Args("deck_export", {{"name", "晶体结构"}, {"data", bytes(zip)}})),
            (dir.path() / "课.pptx").string());
  EXPECT_EQ(read_file(dir.path() / "课.pptx"), zip);
  ASSERT_EQ(dialog.asked.size(), 1U);
  EXPECT_EQ(dialog.asked[0].suggested_name, "晶体结构.pptx");
  EXPECT_EQ(dialog.asked[0].filter_name, "PowerPoint 演示文稿");

  // "PK" alone shows that the first two letters are not enough to pass as a zip.
  for (const std::string_view data : {std::string_view(""), std::string_view("PK"), std::string_view("%PDF-1.5")})
    EXPECT_EQ(rejection([&] { deck_export(dialog.fn(), Args("deck_export", {{"name", "x"}, {"data", bytes(data)}})); }),
              "幻灯片文件无效：不是 .pptx 文件")
        << data;
  // The single request is the one from the successful export above.
  EXPECT_EQ(dialog.asked.size(), 1U) << "no dialog for bytes that are no deck";
}

TEST(DeckExport, AFailedWriteIsReportedAndLeavesNoFile) {
  TempDir dir;
  Dialog dialog{dir.path() / "missing-folder" / "课.pptx", {}};
  // The bytes start like a zip, so the call gets past that check and fails only when writing into
  // a folder that doesn't exist.
  const std::string error =
      rejection([&] { deck_export(dialog.fn(), Args("deck_export", {{"name", "x"}, {"data", bytes("PK\x03\x04")}})); });
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the system's part of the text open.
  EXPECT_EQ(error.rfind("写入文件失败：", 0), 0U) << error;
  // Also shows that the missing folder was not created along the way.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
