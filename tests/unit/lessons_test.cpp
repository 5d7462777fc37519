/*
 * Checks the TOML form of a lesson list and its life on disk. The first tests work on text alone:
 * serialize_lessons turns lessons into a version 2 document, parse_lessons reads text back, and a
 * damage string says why a text was refused. The LessonsOnDisk tests put a home folder in a
 * temporary directory and run load_lessons and save_lessons there. A LessonStore carries the
 * result of a load into the next save, so a damaged file must be loaded before the save that keeps
 * it aside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "app_config/lessons.hpp"
#include "support.hpp"

using namespace std::chrono;
using lumifa::config::Lessons;
using lumifa::config::LessonStore;
using lumifa::config::load_lessons;
using lumifa::config::parse_lessons;
using lumifa::config::save_lessons;
using lumifa::config::serialize_lessons;
using lumifa::testing::CapturedLog;
using lumifa::testing::read_file;
using lumifa::testing::ScopedHome;
using lumifa::testing::TempDir;
using lumifa::testing::write_file;
namespace fs = std::filesystem;

namespace {

// 09:00 UTC on 1 March 2026, passed as the time of a save. Its date is the one expected at the end
// of the kept copy's name.
const auto kMarch1 = sys_days{2026y / 3 / 1} + hours(9);

// Counts pieces, not bytes: forty times "课" is 40 characters but 120 bytes of UTF-8. The length
// tests rely on this to tell a limit in characters from a limit in bytes.
std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Both lines are pasted in unchecked. A caller can pass "" to leave a key out, or put further keys
// after a line break in modules_line.
std::string lesson_table(std::string_view name_line, std::string_view modules_line, int version = 1) {
  return fmt::format("version = {}\n\n[[lesson]]\n{}\n{}\n", version, name_line, modules_line);
}

// The lesson has two modules, so a sound notes array needs exactly two entries. The version
// defaults to 2 because version 1 refuses notes as an unknown key.
std::string notes_table(std::string_view notes_line, int version = 2) {
  return lesson_table("name = \"课\"", "modules = [\"microscope-3d\", \"mse-origin-map\"]\n" + std::string(notes_line), version);
}

TEST(LessonsFile, IsWrittenInItsLayout) {
  // Only the last lesson sets the fourth member to false, and only it gets a keep_ink line. The
  // empty third note of the first lesson must be written too, since notes are matched to modules
  // by position.
  const Lessons lessons = {{"金属材料", {"microscope-3d", "sheet:white", "mse-origin-map"}, {"先看显微镜", "推导", ""}},
                           {"空", {}},
                           {"一个", {"microscope-turret"}, {"第一行\n第二行"}},
                           {"黑板", {"sheet:black"}, {"写出推导"}, false}};
  // An array of no or one element stays on one line; a longer one takes a line per element,
  // indented by four spaces and with a trailing comma. The line break inside a note is written as
  // an escape.
  EXPECT_EQ(serialize_lessons(lessons).text,
            "version = 2\n"
            "\n[[lesson]]\nname = \"金属材料\"\nmodules = [\n    \"microscope-3d\",\n    { sheet = \"white\" },\n"
            "    \"mse-origin-map\",\n]\n"
            "notes = [\n    \"先看显微镜\",\n    \"推导\",\n    \"\",\n]\n"
            "\n[[lesson]]\nname = \"空\"\nmodules = []\n"
            "\n[[lesson]]\nname = \"一个\"\nmodules = [\"microscope-turret\"]\nnotes = [\"第一行\\n第二行\"]\n"
            "\n[[lesson]]\nname = \"黑板\"\nmodules = [{ sheet = \"black\" }]\nnotes = [\"写出推导\"]\nkeep_ink = false\n");
  // An empty list still needs its lesson key, because the parser treats a file without a lesson
  // array as damaged.
  EXPECT_EQ(serialize_lessons({}).text, "version = 2\nlesson = []\n");
  EXPECT_EQ(parse_lessons(serialize_lessons(lessons).text).lessons, lessons);
}

TEST(LessonsFile, NamesSheetItemsOnlyForTheirColours) {
  using lumifa::config::sheet_colour;
  using lumifa::config::sheet_item;
  EXPECT_EQ(sheet_item("white"), "sheet:white");
  EXPECT_EQ(sheet_item("black"), "sheet:black");
  // An unknown colour gives an empty string, not an id that the parser would refuse later.
  EXPECT_EQ(sheet_item("red"), "");
  EXPECT_EQ(sheet_colour("sheet:black"), "black");
  // Both the prefix and a known colour are needed: "sheet:red" fails on the colour, "sheet:" has
  // none, and "white" lacks the prefix.
  for (const std::string_view id : {"sheet:red", "sheet:", "microscope-3d", "white"}) EXPECT_EQ(sheet_colour(id), "") << id;
}

TEST(LessonsFile, ReadsBackNamesWithQuotesBackslashesEmojiAndCjk) {
  // The first lesson names one module twice, and both entries must survive. The last one carries a
  // line break, a tab and a note of exactly 500 characters, the longest allowed.
  const Lessons lessons = {
      {"第 1 课 \"热处理\"", {"microscope-3d", "microscope-3d"}},
      {"C:\\课件\\材料", {}},
      {"晶体 😀🧪 结构", {"fig-cutting-tool-speed"}},
      {"'single' [brackets] = # not a comment", {}},
      {"备注", {"microscope-3d", "mse-origin-map"}, {"\"引号\" C:\\路径\n\t缩进 😀", std::string(500, 'x')}},
  };
  const auto written = serialize_lessons(lessons);
  // Serializing can report an error of its own, so this stops the test before the text is used.
  ASSERT_TRUE(written.error.empty());
  const auto parsed = parse_lessons(written.text);
  EXPECT_EQ(parsed.damage, "");
  EXPECT_EQ(parsed.lessons, lessons);
}

TEST(LessonsFile, ReadsSoundFilesAndTrimsNames) {
  struct Case {
    std::string text;
    Lessons lessons;
  };
  // Trimming covers U+3000 and U+00A0 as well as plain spaces. Notes that are all blank after
  // trimming read as no notes at all, while one filled note keeps its empty neighbour in place.
  // Inside a note, "\r\n" and "\r" both become "\n", and the control character U+0007 and the
  // direction mark U+202E are dropped.
  const Case cases[] = {
      {"version = 1\nlesson = []\n", {}},  // written before sheets existed
      {"version = 2\nlesson = []\n", {}},
      {"\xEF\xBB\xBFversion = 1\nlesson = []\n", {}},  // saved by an editor with a byte-order mark
      {lesson_table("name = \"  \u3000第一课\u00A0 \"", "modules = [\"microscope-3d\"]"), {{"第一课", {"microscope-3d"}}}},
      {lesson_table("name = \"no such ids are fine here\"", "modules = [\"not-a-module\"]"),
       {{"no such ids are fine here", {"not-a-module"}}}},
      {lesson_table("name = \"" + repeat("课", 40) + "\"", "modules = []"), {{repeat("课", 40), {}}}},
      // Version 2 adds notes, one per module; version 1 files read as lessons without notes.
      {lesson_table("name = \"x\"", "modules = []", 2), {{"x", {}}}},
      {notes_table("notes = [\"看相图\", \"\"]"), {{"课", {"microscope-3d", "mse-origin-map"}, {"看相图", ""}}}},
      {notes_table("notes = [\"\", \" \"]"), {{"课", {"microscope-3d", "mse-origin-map"}}}},
      {notes_table("notes = [\" 一\\r\\n二\\r三\\u0007\\u202E \", \"" + repeat("注", 500) + "\"]"),
       {{"课", {"microscope-3d", "mse-origin-map"}, {"一\n二\n三", repeat("注", 500)}}}},
      // All three at once: a note per item, a sheet's included.
      {lesson_table("name = \"课\"", "modules = [{ sheet = \"black\" }, \"microscope-3d\"]\nkeep_ink = false\nnotes = [\"推导\", \"\"]", 2),
       {{"课", {"sheet:black", "microscope-3d"}, {"推导", ""}, false}}},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_lessons(c.text);
    // An empty damage string means the text was accepted.
    EXPECT_EQ(parsed.damage, "") << c.text;
    EXPECT_EQ(parsed.lessons, c.lessons) << c.text;
  }
}

TEST(LessonsFile, FindsEveryKindOfDamage) {
  // 51 ids, one more than a lesson may hold. TOML allows the trailing comma, so the count is the
  // only thing wrong.
  std::string many_modules = "modules = [";
  for (int i = 0; i < 51; ++i) many_modules += "\"microscope-3d\",";
  many_modules += "]";
  // 101 lessons, one over the limit of 100, all sharing a name, which is no damage in itself.
  std::string many_lessons = "version = 1\n";
  for (int i = 0; i < 101; ++i) many_lessons += "[[lesson]]\nname = \"x\"\nmodules = []\n";
  struct Case {
    std::string text, damage;
  };
  // Lessons and modules are counted from 1 in the messages. The length cases sit one past their
  // limits, 41 characters for a name and 501 for a note, where 40 and 500 are accepted above. A
  // sheet item must be a table with a known colour and no other key.
  const Case cases[] = {
      {"version = 1\nlesson = [\xff]\n", "not valid UTF-8"},
      {"version = 1\nlesson = [\n", "not valid TOML"},
      {"version = 1\nlesson = " + std::string(200, '[') + std::string(200, ']') + "\n", "nested too deeply"},
      {"version = 1\nversion = 1\nlesson = []\n", "not valid TOML"},
      {"lesson = []\n", "no version number"},
      {"version = \"1\"\nlesson = []\n", "no version number"},
      {"version = 3\nlesson = []\n", "unknown version 3"},
      {"version = 0\nlesson = []\n", "unknown version 0"},
      {"version = 1\n", "no lesson array"},
      {"version = 1\nlesson = \"x\"\n", "no lesson array"},
      {"version = 1\nlesson = []\nfavorites = []\n", "unknown key favorites"},
      {"version = 1\nlesson = [1]\n", "lesson 1 is not a table"},
      {lesson_table("", "modules = []"), "lesson 1 has no name string"},
      {lesson_table("name = 5", "modules = []"), "lesson 1 has no name string"},
      {lesson_table("name = \"x\"", ""), "lesson 1 has no modules array"},
      {lesson_table("name = \"x\"", "modules = \"microscope-3d\""), "lesson 1 has no modules array"},
      {lesson_table("name = \"x\"", "modules = [1]"), "lesson 1 has an item that is neither a module id nor a sheet"},
      {lesson_table("name = \"x\"", "modules = [{ sheet = \"red\" }]"), "lesson 1 has an item that is neither"},
      {lesson_table("name = \"x\"", "modules = [{ sheet = 1 }]"), "lesson 1 has an item that is neither"},
      {lesson_table("name = \"x\"", "modules = [{ sheet = \"white\", notes = \"\" }]"), "lesson 1 has an item that is neither"},
      {lesson_table("name = \"x\"", "modules = [{}]"), "lesson 1 has an item that is neither"},
      {lesson_table("name = \"x\"", "modules = []\ncolour = \"red\""), "lesson 1 has an unknown key colour"},
      {lesson_table("name = \"x\"", "modules = []\nkeep_ink = 0"), "lesson 1 has a keep_ink that is not true or false"},
      {lesson_table("name = \" \u3000 \"", "modules = []"), "课堂名称不能为空"},
      {lesson_table("name = \"" + repeat("课", 41) + "\"", "modules = []"), "课堂名称最多 40 个字"},
      {lesson_table("name = \"x\"", many_modules), "一节课最多 50 个动画（「x」有 51 个）"},
      {many_lessons, "more than 100 lessons (101)"},
      {notes_table("notes = [\"a\", \"b\"]", 1), "lesson 1 has an unknown key notes"},
      {notes_table("notes = \"a\""), "lesson 1 has notes that are not an array of strings"},
      {notes_table("notes = [\"a\", 2]"), "lesson 1 has notes that are not an array of strings"},
      {notes_table("notes = [\"a\"]"), "「课」的备注有 1 条，动画有 2 个：两者应一样多"},
      {notes_table("notes = [\"a\", \"" + repeat("注", 501) + "\"]"), "每条备注最多 500 个字（「课」第 2 个动画的备注有 501 个）"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_lessons(c.text);
    // Only the start is compared, so an entry may give a shortened message and leave out any
    // detail that follows.
    EXPECT_TRUE(parsed.damage.starts_with(c.damage)) << c.text << " -> " << parsed.damage;
    // One bad entry costs the whole list: no partly read lessons come back beside a damage
    // message.
    EXPECT_TRUE(parsed.lessons.empty()) << c.text;
  }
}

// The members depend on their order: home must exist before scope and the two paths are built from
// it, and it is destroyed after scope.
class LessonsOnDisk : public ::testing::Test {
 protected:
  TempDir home;
  ScopedHome scope{home.path()};
  fs::path file = home.path() / ".lumifa_app" / "lessons.toml";
  fs::path kept = home.path() / ".lumifa_app" / "lessons.toml.damaged-2026-03-01";
};

TEST_F(LessonsOnDisk, LivesBesideConfigAndLoadsWhatItSaved) {
  EXPECT_EQ(lumifa::config::lessons_path(), file);
  // Nothing has been saved yet, and a missing file counts as an empty list, not as damage.
  LessonStore store = load_lessons();
  EXPECT_TRUE(store.lessons.empty());
  EXPECT_FALSE(store.damaged);
  const Lessons lessons = {{"第一课", {"microscope-3d", "fig-cutting-tool-speed"}}};
  // An empty string means the save worked; otherwise the returned text is the error message. A
  // successful save also updates the store, as the next check shows.
  ASSERT_EQ(save_lessons(store, lessons, kMarch1), "");
  EXPECT_EQ(store.lessons, lessons);
  EXPECT_EQ(read_file(file), serialize_lessons(lessons).text);
  EXPECT_EQ(load_lessons().lessons, lessons);
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1) << "no temp file left";
}

// A damaged file loads as no lessons and stays as it is until a save; that save keeps it aside first.
TEST_F(LessonsOnDisk, KeepsADamagedFileAsideBeforeTheFirstSave) {
  // Valid TOML of the right shape, refused although its syntax is sound: it lists far more ids
  // than the 50 a lesson may hold.
  std::string huge_list = "version = 1\n[[lesson]]\nname = \"x\"\nmodules = [";
  for (int i = 0; i < 100'000; ++i) huge_list += "\"a\",";
  huge_list += "]\n";
  const std::string damaged[] = {
      "version = 1\n[[lesson]]\nname = \"\xc0\xaf\"\nmodules = []\n",  // not UTF-8
      "favorites = [\"microscope-3d\"]\n",                              // not a lessons file
      huge_list,                                                        // 100 000 ids
      std::string(10 << 20, '#'),                                       // 10 MB of comments
  };
  for (const auto& text : damaged) {
    // Clears the copy kept in the previous round. With that name still taken, this round's copy
    // would get a "-2" ending and the check on the kept file would read old text.
    fs::remove_all(file.parent_path());
    write_file(file, text);
    CapturedLog log;
    LessonStore store = load_lessons();
    EXPECT_TRUE(store.damaged);
    EXPECT_TRUE(store.lessons.empty());
    // Exactly one warning per load, naming the file.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("[lumifa_app_lib::app_config][WARN] lessons file " + file.string() + " is damaged ("),
              std::string::npos)
        << log.lines()[0];
    EXPECT_EQ(read_file(file), text) << "loading leaves the file alone";

    ASSERT_EQ(save_lessons(store, {{"新课", {}}}, kMarch1), "");
    EXPECT_EQ(read_file(kept), text);
    EXPECT_EQ(load_lessons().lessons, (Lessons{{"新课", {}}}));
    ASSERT_EQ(save_lessons(store, {}, kMarch1), "");
    EXPECT_EQ(read_file(kept), text) << "only the first save keeps the file aside";
  }
}

// The date in the name is all that separates copies, so a second one on the same day takes the
// ending "-2".
TEST_F(LessonsOnDisk, ASecondDamagedFileOnOneDayDoesNotReplaceTheFirstCopy) {
  write_file(kept, "the first copy");
  // A key without a value is not valid TOML, so the load marks the store as damaged.
  write_file(file, "damaged = ");
  LessonStore store = load_lessons();
  ASSERT_EQ(save_lessons(store, {}, kMarch1), "");
  EXPECT_EQ(read_file(kept), "the first copy");
  EXPECT_EQ(read_file(kept.string() + "-2"), "damaged = ");
}

// A folder that refuses writing is made with POSIX permissions.
#ifndef _WIN32
TEST_F(LessonsOnDisk, AFailedSaveChangesNeitherTheStoreNorTheFile) {
  // Root is not bound by permission bits, so the refusals below can only be seen without that
  // privilege.
  lumifa::testing::WithoutPermissionOverride as_a_user;
  LessonStore store;
  ASSERT_EQ(save_lessons(store, {{"旧", {}}}, kMarch1), "");
  // Without the write bit no entry can be created or renamed in the folder, while the file in it
  // can still be read.
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  const std::string error = save_lessons(store, {{"新", {}}}, kMarch1);
  EXPECT_EQ(error, "cannot write lessons " + file.string() + ": Permission denied");
  // The store keeps the old list, so memory and disk still agree after the failure.
  EXPECT_EQ(store.lessons, (Lessons{{"旧", {}}}));
  EXPECT_EQ(load_lessons().lessons, (Lessons{{"旧", {}}}));

  // A damaged file that cannot be copied aside is not replaced either.
  fs::permissions(file.parent_path(), fs::perms::owner_all);
  // The folder is writable again at this point so that the damaged text can be planted; it is
  // locked once more after the load.
  write_file(file, "damaged = ");
  store = load_lessons();
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  // The copy is made before the file is replaced, so failing to make it ends the save with the
  // original untouched.
  EXPECT_EQ(save_lessons(store, {}, kMarch1),
            "cannot keep the damaged lessons file " + file.string() + " aside: Permission denied");
  EXPECT_EQ(read_file(file), "damaged = ");
  // The store still counts as damaged, because the damaged file is still in place.
  EXPECT_TRUE(store.damaged);
}
#endif

}  // namespace
