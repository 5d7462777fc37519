/*
 * Runs the capture command against a fake platform, so that argument checks, picture, dialog, file
 * and clipboard can be tested without a window. A capture is first admitted and then run: it
 * checks its arguments, takes the picture, and either copies it or asks for a path and writes the
 * file. Failures come out as CommandError, which the rejection helper turns into plain text for
 * comparison. One StageCapture admits a single capture at a time and must release it however the
 * run ends.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/capture_cmd.hpp"
#include "support.hpp"

using lumifa::commands::CaptureOps;
using lumifa::commands::StageCapture;
using lumifa::ipc::Args;
using lumifa::ipc::CommandError;
using lumifa::ipc::Json;
using lumifa::shell::CssRect;
using lumifa::shell::SaveDialogRequest;
using lumifa::shell::Snapshot;
using lumifa::testing::read_file;
using lumifa::testing::TempDir;
#ifndef _WIN32
using lumifa::testing::WithoutPermissionOverride;
#endif
namespace fs = std::filesystem;

namespace {

// The first bytes of a 3 × 2 PNG: its signature and header chunk are all the command reads.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02", 24) + "rest of the image";

// A platform whose view is 1400 × 900 CSS pixels; it records what it was asked.
struct FakePlatform {
  std::vector<CssRect> shots;
  std::vector<SaveDialogRequest> dialogs;
  std::vector<std::string> copied;
  // With no path the dialog counts as cancelled, which is the default for tests that do not set a
  // target.
  std::function<std::optional<fs::path>()> answer = [] { return std::nullopt; };
  // Runs in the middle of taking the picture; a test that throws from here plays a failing web
  // view.
  std::function<void()> on_snapshot = [] {};

  // The functions hold a pointer to this object, so it has to stay in place for as long as a
  // StageCapture uses them. They read answer and on_snapshot when called, so a test may change
  // both after the capture has been built.
  CaptureOps ops() {
    return {
        [this](const CssRect& r) {
          shots.push_back(r);
          on_snapshot();
          // A rectangle may touch the edge but not pass it. Outside, the picture is empty while
          // the view's size is still returned, and the command puts that size in its message.
          const bool inside = r.x + r.width <= 1400 && r.y + r.height <= 900;
          return Snapshot{inside ? kPng : "", 1400, 900};
        },
        [this](const SaveDialogRequest& request) {
          dialogs.push_back(request);
          return answer();
        },
        [this](const std::string& png) { copied.push_back(png); },
    };
  }
};

// Admits the capture, as the channel does before queueing it, then runs it.
Json call(StageCapture& capture, const Json& args) {
  capture.admit();
  return capture(Args("capture_stage", args));
}

std::string rejection(StageCapture& capture, const Json& args) {
  try {
    call(capture, args);
  } catch (const CommandError& error) {
    // Other exception types are not caught, so one that escapes the command without being turned
    // into a CommandError fails the test.
    return error.value.get<std::string>();
  }
  return "(resolved)";
}

Json rect(double x, double y, double w, double h) { return {{"x", x}, {"y", y}, {"width", w}, {"height", h}}; }

// Takes the arguments by value, so a test can extend one rectangle without changing its own copy.
Json saving(Json args, const char* name = "显微镜 3D 模型 截图.png") {
  args["copy"] = false;
  args["name"] = name;
  return args;
}

class Capture : public ::testing::Test {
 protected:
  TempDir dir;
  // Must be declared before capture, which is built from functions that point into it.
  FakePlatform platform;
  StageCapture capture{platform.ops()};
  std::vector<fs::path> files() const { return {fs::directory_iterator(dir.path()), fs::directory_iterator()}; }
};

TEST_F(Capture, RejectsBadArgumentsBeforeTakingAPicture) {
  struct Case {
    Json args;
    std::string error;
  };
  Json text_x = saving(rect(0, 0, 10, 10));
  text_x["x"] = "12";
  // A bare rectangle has neither copy nor name. The missing copy is reported first, and the name
  // is asked for once copy is false.
  Json no_copy = rect(0, 0, 10, 10);
  Json no_name = rect(0, 0, 10, 10);
  no_name["copy"] = false;
  Json boolean_width = saving(rect(0, 0, 10, 10));
  boolean_width["width"] = true;
  // Numbers are not converted from text or booleans. An array in place of an object fails on the
  // first key that is looked up, x.
  const Case cases[] = {
      {saving(rect(-1, 0, 10, 10)), "截图区域无效：x 和 y 不能为负数"},
      {saving(rect(0, -0.5, 10, 10)), "截图区域无效：x 和 y 不能为负数"},
      {saving(rect(0, 0, 0, 10)), "截图区域无效：宽度和高度必须大于 0"},
      {saving(rect(0, 0, 10, -3)), "截图区域无效：宽度和高度必须大于 0"},
      {text_x, "invalid args `x` for command `capture_stage`: invalid type: string \"12\", expected a number"},
      {boolean_width, "invalid args `width` for command `capture_stage`: invalid type: boolean `true`, expected a number"},
      {no_copy, "invalid args `copy` for command `capture_stage`: command capture_stage missing required key copy"},
      {no_name, "invalid args `name` for command `capture_stage`: command capture_stage missing required key name"},
      {Json::array(), "invalid args `x` for command `capture_stage`: command capture_stage missing required key x"},
  };
  for (const auto& c : cases) EXPECT_EQ(rejection(capture, c.args), c.error) << c.args.dump();
  EXPECT_TRUE(platform.shots.empty());
}

TEST_F(Capture, RejectsARectangleOutsideTheViewWithTheViewsSize) {
  // The first rectangle ends at 1300 + 101 = 1401, one pixel past the view. The second has a
  // height far beyond any integer type, which must end in the same message.
  for (const Json& args : {saving(rect(1300, 0, 101, 10)), saving(rect(0, 0, 10, 1e300))})
    EXPECT_EQ(rejection(capture, args), "截图区域无效：超出窗口的可见范围（1400 × 900）") << args.dump();
  // The picture is judged before the dialog opens, so the user is not asked for a name in vain.
  EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(Capture, TakesThePictureThenSavesItWhereTheDialogSays) {
  const fs::path target = dir.path() / "截图.png";
  platform.answer = [&] {
    // The picture is of the moment of the click, before the dialog opened.
    EXPECT_EQ(platform.shots.size(), 1u);
    return target;
  };
  // The rectangle reaches the view's edges exactly: 56 + 1344 = 1400 and 48.5 + 851.5 = 900. It
  // must be accepted, and its fractions must arrive at the platform unrounded.
  EXPECT_EQ(call(capture, saving(rect(56, 48.5, 1344, 851.5))), Json(target.string()));
  ASSERT_EQ(platform.shots.size(), 1u);
  EXPECT_EQ(platform.shots[0].x, 56);
  EXPECT_EQ(platform.shots[0].height, 851.5);
  ASSERT_EQ(platform.dialogs.size(), 1u);
  EXPECT_EQ(platform.dialogs[0].filter_name, "PNG 图片");
  EXPECT_EQ(platform.dialogs[0].extensions, std::vector<std::string>{"png"});
  EXPECT_EQ(platform.dialogs[0].suggested_name, "显微镜 3D 模型 截图.png");
  EXPECT_EQ(read_file(target), kPng);
  EXPECT_EQ(files(), std::vector<fs::path>{target}) << "no temporary file stays behind";
#ifndef _WIN32  // file modes are POSIX's
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0644));
#endif
}

TEST_F(Capture, SuggestsOnlyAPlainFileName) {
  // The dialog reads path syntax in its suggestion; the page's name must not choose the folder.
  for (const char* name : {"../../显微镜 截图.png", "~/显微镜 截图.png", "/tmp/显微镜 截图.png", "显微镜\u202e 截图"}) {
    EXPECT_EQ(call(capture, saving(rect(0, 0, 10, 10), name)), Json("")) << name;
    // Folder parts and the invisible U+202E, which reverses the direction of text, are dropped,
    // and a name without an extension gains ".png".
    EXPECT_EQ(platform.dialogs.back().suggested_name, "显微镜 截图.png") << name;
  }
}

TEST_F(Capture, CancelledDialogWritesNothing) {
  // Cancelling is not an error: the command resolves with an empty string.
  EXPECT_EQ(call(capture, saving(rect(0, 0, 10, 10))), Json(""));
  EXPECT_TRUE(files().empty());
}

#ifndef _WIN32  // a folder made unwritable by its mode; the Windows file errors: app_config_win_test.cpp
TEST_F(Capture, AFailedSaveLeavesNoFileAndAnExistingOneWhole) {
  // File modes do not hold back a process running as root, so without this the write into the
  // locked folder could succeed.
  WithoutPermissionOverride unprivileged;
  const fs::path locked = dir.path() / "locked";
  fs::create_directories(locked);
  lumifa::testing::write_file(locked / "old.png", "the earlier picture");
  // Without write permission nothing can be created in the folder or replaced there, but the old
  // picture can still be read for the check below.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    fs::path target;
    const char* error;
  };
  const Case cases[] = {
      {locked / "old.png", "写入文件失败：Permission denied"},
      {dir.path() / "missing" / "a.png", "写入文件失败：No such file or directory"},
  };
  for (const auto& c : cases) {
    platform.answer = [&] { return c.target; };
    EXPECT_EQ(rejection(capture, saving(rect(0, 0, 10, 10))), c.error) << c.target;
  }
  EXPECT_EQ(read_file(locked / "old.png"), "the earlier picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
  EXPECT_EQ(files(), std::vector<fs::path>{locked});

  // A directory as target: the temporary file is written and removed again, the folder stays.
  platform.answer = [&] { return dir.path(); };
  // A match at position 0 means the text starts with the prefix; the system's wording after it is
  // left open.
  EXPECT_EQ(rejection(capture, saving(rect(0, 0, 10, 10))).rfind("写入文件失败：", 0), 0u);
  EXPECT_EQ(files(), std::vector<fs::path>{locked});
}
#endif

TEST_F(Capture, CopiesThePictureToTheClipboardWithoutADialog) {
  // The size in the reply is the one held in the header of kPng, 3 × 2.
  EXPECT_EQ(call(capture, {{"x", 0}, {"y", 0}, {"width", 3}, {"height", 2}, {"copy", true}}), (Json{{"width", 3}, {"height", 2}}));
  EXPECT_EQ(platform.copied, std::vector<std::string>{kPng});
  EXPECT_TRUE(platform.dialogs.empty());
}

TEST_F(Capture, PassesOnPlatformFailuresWithTheirOwnPrefix) {
  platform.on_snapshot = [] { throw std::runtime_error("the web view is gone"); };
  EXPECT_EQ(rejection(capture, saving(rect(0, 0, 10, 10))), "截图失败：the web view is gone");

  platform.on_snapshot = [] {};
  CaptureOps ops = platform.ops();
  // Only the clipboard function is replaced; picture and dialog still come from the fake platform.
  ops.copy_png_to_clipboard = [](const std::string&) { throw std::runtime_error("not a PNG image"); };
  StageCapture failing{ops};
  EXPECT_EQ(rejection(failing, {{"x", 0}, {"y", 0}, {"width", 3}, {"height", 2}, {"copy", true}}), "复制到剪贴板失败：not a PNG image");
  // The failure released the capture: the next one runs.
  EXPECT_EQ(rejection(failing, saving(rect(0, 0, 10, 10))), "(resolved)");
}

TEST_F(Capture, OneCaptureAtATime) {
  // The first promise tells the test that the capture has reached its dialog, the second keeps it
  // there. Both can be used once only, so the later captures in this test copy and open no dialog.
  std::promise<void> dialog_open, close_dialog;
  platform.answer = [&] {
    dialog_open.set_value();
    close_dialog.get_future().wait();
    return std::optional<fs::path>();
  };
  std::thread first([&] { EXPECT_EQ(call(capture, saving(rect(0, 0, 10, 10))), Json("")); });
  // Without this wait the second capture could be admitted before the first one.
  dialog_open.get_future().wait();
  EXPECT_EQ(rejection(capture, {{"x", 0}, {"y", 0}, {"width", 3}, {"height", 2}, {"copy", true}}), "正在截图：请等上一次截图完成");
  close_dialog.set_value();
  // The first capture must have ended before the next call, which would otherwise be refused as
  // well.
  first.join();
  EXPECT_EQ(call(capture, {{"x", 0}, {"y", 0}, {"width", 3}, {"height", 2}, {"copy", true}}), (Json{{"width", 3}, {"height", 2}}));
  EXPECT_EQ(platform.shots.size(), 2u) << "the refused capture took no picture";
}

}  // namespace
