/*
 * Checks the store that keeps the pen strokes of lessons in one JSON file under the home folder.
 * Page checks and file parsing are tested on values first; the fixture then points the home folder
 * at a temporary directory and runs load, save and get against a real file. A save updates both
 * the store in memory and the file, and a refused save must change neither. A damaged file loads
 * as an empty store and is moved out of the way by the next save.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "commands/lesson_ink_cmd.hpp"
#include "ipc/dispatch.hpp"
#include "support.hpp"

using namespace std::chrono;
using lumifa::commands::check_ink_pages;
using lumifa::commands::LessonInkStore;
using lumifa::commands::lesson_ink_get;
using lumifa::commands::lesson_ink_save;
using lumifa::commands::load_lesson_ink;
using lumifa::commands::parse_lesson_ink;
using lumifa::testing::CapturedLog;
using lumifa::testing::read_file;
using lumifa::testing::ScopedHome;
using lumifa::testing::TempDir;
using lumifa::testing::write_file;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// A fixed time passed to the saves, so the date in the name of a kept damaged file is known in
// advance.
const auto kMarch1 = sys_days{2026y / 3 / 1} + hours(9);

Json stroke(std::size_t points = 2, std::string kind = "pen") {
  Json numbers = Json::array();
  // Points are one flat list with three numbers per point. Two points give 0, 0.5, 0.004, 0.1,
  // 0.5, 0.004.
  for (std::size_t i = 0; i < points; ++i) numbers.insert(numbers.end(), {0.1 * static_cast<double>(i), 0.5, 0.004});
  return {{"kind", std::move(kind)}, {"color", "#e11d48"}, {"points", numbers}};
}

// Builds an array of n equal strokes, using the count and value constructor of Json.
Json strokes(std::size_t n) { return Json(n, stroke()); }

// Returns "" when the call succeeds. Only CommandError is caught, so another exception type still
// fails the test.
std::string error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const lumifa::ipc::CommandError& error) {
    return error.value.get<std::string>();
  }
  return "";
}

// Wraps the lessons in a valid envelope, so that a parse failure can come only from their content.
std::string file_of(const Json& lessons) {
  return Json{{"format", "lumifa-lesson-ink"}, {"version", 1}, {"lessons", lessons}}.dump();
}

TEST(LessonInk, PagesWithinTheirBoundsAndShapes) {
  struct Case {
    Json pages;
    std::string error;
  };
  Json too_many_pages = Json::object();
  // One page more than the 60 allowed, each page being valid by itself.
  for (int i = 0; i < 61; ++i) too_many_pages["page " + std::to_string(i)] = strokes(1);
  Json bad_colour = stroke();
  bad_colour["color"] = std::string(33, 'a');
  Json extra_member = stroke();
  extra_member["width"] = 3;
  Json far_point = stroke();
  // Finite, but far outside the accepted coordinates.
  far_point["points"][0] = 1e9;
  // An empty text means the pages are accepted. The limits are inclusive: 1000 strokes pass and
  // 1001 do not. Limits a user can reach by drawing have texts of their own, while malformed data
  // shares one general text. That covers an unknown kind or member, a colour of 33 characters, a
  // point list that is empty or not a multiple of three, and a page key of 201 characters.
  const Case cases[] = {
      {Json::object(), ""},
      {{{"fig-cutting-tool-speed", strokes(3)}, {"lesson sheet 2", Json::array({stroke(1, "highlighter")})}}, ""},
      {{{"white", strokes(1000)}}, ""},
      {{{"white", strokes(1001)}}, "一页最多保留 1000 笔（这一页有 1001 笔）：请先清除一些笔迹"},
      {{{"white", Json::array({stroke(4001)})}}, "一笔最多 4000 个点"},
      {too_many_pages, "一节课的笔迹最多 60 页"},
      {Json::array(), "笔迹数据无效"},
      {{{"white", Json::array({stroke(2, "brush")})}}, "笔迹数据无效"},
      {{{"white", Json::array({bad_colour})}}, "笔迹数据无效"},
      {{{"white", Json::array({extra_member})}}, "笔迹数据无效"},
      {{{"white", Json::array({far_point})}}, "笔迹数据无效"},
      {{{"white", Json::array({{{"kind", "pen"}, {"color", "#000"}, {"points", {0.1, 0.2}}}})}}, "笔迹数据无效"},
      {{{"white", Json::array({{{"kind", "pen"}, {"color", "#000"}, {"points", Json::array()}}})}}, "笔迹数据无效"},
      {{{std::string(201, 'k'), strokes(1)}}, "笔迹数据无效"},
      {{{"white", "strokes"}}, "笔迹数据无效"},
  };
  for (const auto& c : cases) EXPECT_EQ(check_ink_pages(c.pages), c.error) << c.pages.dump().substr(0, 200);
}

TEST(LessonInk, FindsADamagedFile) {
  const std::pair<std::string, std::string> cases[] = {
      {"{", "not valid JSON"},
      {"[]", "not a lesson ink file"},
      {R"({"format":"lumifa-lesson","version":1,"lessons":{}})", "not a lesson ink file"},
      {R"({"format":"lumifa-lesson-ink","version":2,"lessons":{}})", "unknown version"},
      {R"({"format":"lumifa-lesson-ink","version":1})", "no lessons object"},
      {R"({"format":"lumifa-lesson-ink","version":1,"lessons":{},"more":1})", "no lessons object"},
      {file_of({{"课", {{"white", strokes(1001)}}}}), "the ink of lesson 课 does not fit: 一页最多保留 1000 笔"},
  };
  for (const auto& [text, damage] : cases) {
    const auto parsed = parse_lesson_ink(text);
    // Only the start is compared, because the reason may go on with details; the last row leaves
    // out the count that follows the limit.
    EXPECT_TRUE(parsed.damage.starts_with(damage)) << text.substr(0, 100) << " -> " << parsed.damage;
    EXPECT_TRUE(parsed.lessons.empty());
  }
}

// Members are initialised in declaration order, so home must stay first: the others take its path.
class LessonInkOnDisk : public ::testing::Test {
 protected:
  TempDir home;
  ScopedHome scope{home.path()};
  fs::path file = home.path() / ".lumifa_app" / "lesson-ink.json";
  // The suffix is the date of the save that sets the file aside, which is why the tests pass
  // kMarch1.
  fs::path kept = home.path() / ".lumifa_app" / "lesson-ink.json.damaged-2026-03-01";
};

TEST_F(LessonInkOnDisk, KeepsEachLessonsPagesAcrossALoadUntilCleared) {
  EXPECT_EQ(lumifa::commands::lesson_ink_path(), file);
  LessonInkStore store = load_lesson_ink();
  EXPECT_FALSE(store.damaged);
  const Json pages = {{"fig-cutting-tool-speed", strokes(2)}, {"lesson sheet 1", strokes(1)}};
  // The save returns the pages as stored, and here nothing had to be dropped.
  EXPECT_EQ(lesson_ink_save(store, "第一课", pages, kMarch1), pages);
  lesson_ink_save(store, "第二课", {{"white", strokes(1)}, {"black", Json::array()}}, kMarch1);
  LessonInkStore loaded = load_lesson_ink();
  EXPECT_EQ(lesson_ink_get(loaded, "第一课"), pages);
  EXPECT_EQ(lesson_ink_get(loaded, "第二课"), (Json{{"white", strokes(1)}})) << "a page without strokes is not kept";
  EXPECT_EQ(lesson_ink_get(loaded, "没有的课"), Json::object());

  // The saved pages replace the lesson's earlier ones as a whole. The one page sent has no
  // strokes, so nothing is left and the lesson reads as an empty object, like an unknown lesson.
  lesson_ink_save(loaded, "第一课", {{"fig-cutting-tool-speed", Json::array()}}, kMarch1);  // 清除
  EXPECT_EQ(lesson_ink_get(load_lesson_ink(), "第一课"), Json::object());
  // One entry means the folder holds lesson-ink.json and nothing else after several saves.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1) << "no temp file left";
}

TEST_F(LessonInkOnDisk, RefusesWhatDoesNotFitAndChangesNothing) {
  LessonInkStore store = load_lesson_ink();
  lesson_ink_save(store, "课", {{"white", strokes(1)}}, kMarch1);
  const std::string before = read_file(file);
  // Three full pages of long strokes exceed the file's bound although each page fits.
  Json big = Json::object();
  // Each page is within 1000 strokes and each stroke within 4000 points, but together they hold 3
  // * 1000 * 400 = 1.2 million points. At 14 or more characters a point that is over 16 MB of
  // text, so only the check on the whole file can refuse it.
  for (int i = 0; i < 3; ++i) big["page " + std::to_string(i)] = Json(1000, stroke(400));
  EXPECT_EQ(error_of([&] { lesson_ink_save(store, "课", {{"white", strokes(1001)}}, kMarch1); }),
            "一页最多保留 1000 笔（这一页有 1001 笔）：请先清除一些笔迹");
  EXPECT_EQ(error_of([&] { lesson_ink_save(store, "课", big, kMarch1); }), "保留的笔迹太多（超过 8 MB）：请先清除一些笔迹");
  EXPECT_EQ(error_of([&] { lesson_ink_save(store, "", {{"white", strokes(1)}}, kMarch1); }), "笔迹数据无效");
  // Neither the file nor the store in memory may keep a trace of the three refused saves.
  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(lesson_ink_get(store, "课"), (Json{{"white", strokes(1)}}));
}

// A damaged or oversized file loads as no ink and stays as it is; the first save keeps it aside.
TEST_F(LessonInkOnDisk, KeepsADamagedFileAsideBeforeTheFirstSave) {
  // The first text is cut-off JSON, the second is 9 * 1048576 spaces and so over the 8 MB limit.
  for (const std::string& text : {std::string("{\"format\":\"lumifa-lesson-ink\""), std::string(9 << 20, ' ')}) {
    // Clears the file kept aside in the previous round, which has the same name because the date
    // is fixed.
    fs::remove_all(file.parent_path());
    write_file(file, text);
    // Must be in place before the load, which writes the warning.
    CapturedLog log;
    LessonInkStore store = load_lesson_ink();
    EXPECT_TRUE(store.damaged);
    EXPECT_TRUE(store.lessons.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("[WARN] lesson ink file " + file.string() + " is damaged ("), std::string::npos) << log.lines()[0];
    EXPECT_EQ(read_file(file), text) << "loading leaves the file alone";

    lesson_ink_save(store, "课", {{"white", strokes(1)}}, kMarch1);
    // The original bytes survive under the dated name, while the normal path now holds a readable
    // file with the new strokes.
    EXPECT_EQ(read_file(kept), text);
    EXPECT_EQ(lesson_ink_get(load_lesson_ink(), "课"), (Json{{"white", strokes(1)}}));
  }
}

}  // namespace
