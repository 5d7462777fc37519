#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "commands/lessons_cmd.hpp"
#include "ipc/dispatch.hpp"
#include "app/register_commands.hpp"
#include "support.hpp"

using lumifa::commands::lesson_export;
using lumifa::commands::lesson_file_text;
using lumifa::commands::lesson_import;
using lumifa::commands::lessons_get;
using lumifa::commands::lessons_save;
using lumifa::config::Lessons;
using lumifa::config::LessonStore;
using lumifa::ipc::CommandError;
using lumifa::ipc::Json;
using lumifa::shell::OpenDialogRequest;
using lumifa::shell::SaveDialogRequest;
using lumifa::testing::read_file;
using lumifa::testing::ScopedHome;
using lumifa::testing::TempDir;
using lumifa::testing::write_file;
namespace fs = std::filesystem;

namespace {

// The error text a command throws, or "" when it succeeds.
template <class F>
std::string error_of(F&& call) {
  // Only CommandError is turned into text; another exception type escapes and fails the test.
  try {
    call();
  } catch (const CommandError& error) {
    return error.value.get<std::string>();
  }
  return "";
}

// Leaves out keepInk and notes, which is also how a stored lesson looks when both have their
// defaults.
Json lesson(std::string name, std::vector<std::string> modules) { return {{"name", std::move(name)}, {"modules", std::move(modules)}}; }

// Repeats one known id. A lesson may hold the same module more than once, so the list tests the
// count limit without tripping another rule.
std::vector<std::string> ids(std::size_t n) { return std::vector<std::string>(n, "microscope-3d"); }

class LessonCommands : public ::testing::Test {
 protected:
  TempDir home;
  // Declared after home because it takes its path, and before the tests run so that lessons.toml
  // is looked up in the temporary folder.
  ScopedHome scope{home.path()};
  LessonStore store;
  fs::path file = home.path() / ".lumifa_app" / "lessons.toml";
};

TEST_F(LessonCommands, SaveStoresTheValidatedListAndGetReturnsIt) {
  EXPECT_EQ(lessons_get(store), Json::array());
  // The name is trimmed, the unknown member "key" is dropped and repeated modules keep their
  // order. keepInk is stored only when false; true is the default and disappears, so the third
  // lesson comes back without it.
  const Json sent = {lesson("  第一课 ", {"microscope-3d", "sheet:white", "fig-cutting-tool-speed", "microscope-3d"}),
                     {{"name", "空课"}, {"modules", Json::array()}, {"key", 7}, {"keepInk", false}},
                     {{"name", "留笔迹"}, {"modules", Json::array()}, {"keepInk", true}}};
  const Json stored = {lesson("第一课", {"microscope-3d", "sheet:white", "fig-cutting-tool-speed", "microscope-3d"}),
                       {{"name", "空课"}, {"modules", Json::array()}, {"keepInk", false}}, lesson("留笔迹", {})};
  EXPECT_EQ(lessons_save(store, sent), stored);
  EXPECT_EQ(lessons_get(store), stored);
  // Reads the file afresh, which shows that the disk holds the same cleaned list as the store.
  EXPECT_EQ(lumifa::config::load_lessons().lessons, store.lessons);
}

TEST_F(LessonCommands, SaveRejectsBadListsAndChangesNothing) {
  // One valid lesson goes in first, so that a refused save has something it could wrongly replace.
  ASSERT_NO_THROW(lessons_save(store, Json::array({lesson("旧课", {"microscope-3d"})})));
  const std::string before = read_file(file);
  Json too_many = Json::array();
  // 101 lessons, one over the limit; each is valid by itself.
  for (int i = 0; i < 101; ++i) too_many.push_back(lesson("课", {}));
  struct Case {
    Json lessons;
    std::string error;
  };
  // Positions in the messages count from 1. Shape errors are reported in English and limits a user
  // can reach in Chinese. A name of spaces, including the ideographic space U+3000, is empty after
  // trimming. Module ids, unlike names, are compared exactly: a capital letter or a leading space
  // makes an id unknown, and a sheet is accepted only in a known colour.
  const Case cases[] = {
      {Json::array({5}), "invalid lesson 1: not an object"},
      {{lesson("a", {}), {{"modules", Json::array()}}}, "invalid lesson 2: name must be a string"},
      {Json::array({{{"name", 3}, {"modules", Json::array()}}}), "invalid lesson 1: name must be a string"},
      {Json::array({{{"name", "a"}}}), "invalid lesson 1: modules must be an array of module ids"},
      {Json::array({{{"name", "a"}, {"modules", {"microscope-3d", 1}}}}), "invalid lesson 1: modules must be an array of module ids"},
      {Json::array({{{"name", "a"}, {"modules", "microscope-3d"}}}), "invalid lesson 1: modules must be an array of module ids"},
      {Json::array({lesson("", {})}), "课堂名称不能为空"},
      {Json::array({lesson(" \u3000\t", {})}), "课堂名称不能为空"},
      {Json::array({lesson(std::string(41, 'a'), {})}), "课堂名称最多 40 个字（「" + std::string(41, 'a') + "」有 41 个）"},
      {Json::array({lesson("课", ids(51))}), "一节课最多 50 个动画（「课」有 51 个）"},
      {too_many, "最多 100 节课（现有 101 节）"},
      {Json::array({lesson("课", {"microscope-3d", "Microscope-3D"})}), "unknown animation id: Microscope-3D"},
      {Json::array({lesson("课", {" microscope-3d"})}), "unknown animation id:  microscope-3d"},
      {Json::array({lesson("课", {"sheet:red"})}), "unknown animation id: sheet:red"},
      {Json::array({{{"name", "a"}, {"modules", Json::array()}, {"keepInk", "no"}}}), "invalid lesson 1: keepInk must be true or false"},
      {Json::array({{{"name", "a"}, {"modules", {{{"sheet", "green"}}}}}}), "invalid lesson 1: modules must be an array of module ids"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { lessons_save(store, c.lessons); }), c.error) << c.lessons.dump();
    // Checked after each row, so that a partial change is pinned to the list that caused it.
    EXPECT_EQ(lessons_get(store), Json::array({lesson("旧课", {"microscope-3d"})}));
  }
  EXPECT_EQ(read_file(file), before);
  // The bounds themselves are allowed.
  EXPECT_NO_THROW(lessons_save(store, Json::array({lesson(std::string(40, 'a'), ids(50))})));
}

// A folder that refuses writing is made with POSIX permissions.
#ifndef _WIN32
TEST_F(LessonCommands, SaveReportsAFileThatCannotBeWritten) {
  // A process with root's rights ignores permission bits, and the save below would then succeed.
  // The guard must live until the end of the test.
  lumifa::testing::WithoutPermissionOverride as_a_user;
  ASSERT_NO_THROW(lessons_save(store, Json::array({lesson("旧课", {})})));
  // The folder can still be read and entered but takes no new entries. The expected error names
  // the final path, lessons.toml, whatever step of the write failed.
  fs::permissions(file.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(error_of([&] { lessons_save(store, Json::array({lesson("新课", {})})); }),
            "cannot write lessons " + file.string() + ": Permission denied");
  // The store must not run ahead of the disk: when the write fails, the old lesson is still the
  // current one.
  EXPECT_EQ(lessons_get(store), Json::array({lesson("旧课", {})}));
}
#endif

// Dialogs that record what they were asked and answer with a fixed path (or cancel).
struct FakeDialogs {
  explicit FakeDialogs(std::optional<fs::path> a = std::nullopt) : answer(std::move(a)) {}
  // No value stands for a cancelled dialog. It is read when the dialog is called, so a test can
  // change it between calls.
  std::optional<fs::path> answer;
  std::vector<SaveDialogRequest> saves;
  std::vector<OpenDialogRequest> opens;
  lumifa::shell::SaveDialog save() {
    // The comma records the request and then returns a copy of the answer. The lambda holds a
    // pointer to this object, which must therefore outlive the returned dialog.
    return [this](const SaveDialogRequest& r) { return saves.push_back(r), answer; };
  }
  lumifa::shell::OpenDialog open() {
    return [this](const OpenDialogRequest& r) { return opens.push_back(r), answer; };
  }
};

TEST_F(LessonCommands, ExportAndImportCarryALessonThroughAFile) {
  FakeDialogs dialogs(home.path() / "共享" / "第一课.lumifa-lesson");
  fs::create_directories(dialogs.answer->parent_path());
  // The quotes, backslash, emoji and slash test escaping in the JSON file and the cleaning of the
  // suggested file name at once.
  const Json sent = lesson("第 1 课 \"热\\处理\" 😀/二", {"microscope-3d", "sheet:white", "mse-origin-map", "sheet:black", "microscope-3d"});
  EXPECT_EQ(lesson_export(dialogs.save(), sent), dialogs.answer->string());
  ASSERT_EQ(dialogs.saves.size(), 1u);
  EXPECT_EQ(dialogs.saves[0].filter_name, "Lumifa 课堂");
  EXPECT_EQ(dialogs.saves[0].extensions, std::vector<std::string>{"lumifa-lesson"});
  // The backslash and the slash each become an underscore, since either could be taken as a path
  // separator. The quotes and the emoji stay.
  EXPECT_EQ(dialogs.saves[0].suggested_name, "第 1 课 \"热_处理\" 😀_二.lumifa-lesson") << "a name, not a path";
  EXPECT_EQ(dialogs.saves[0].title, "导出课堂");
  EXPECT_EQ(dialogs.saves[0].folder, lumifa::shell::DialogFolder::documents) << "a lesson is no picture";
  const Json written = Json::parse(read_file(*dialogs.answer));
  // In the file a sheet is an object such as {"sheet": "white"}, while the page and the store
  // write it as "sheet:white". Export and import convert between the two.
  const Json items = {"microscope-3d", {{"sheet", "white"}}, "mse-origin-map", {{"sheet", "black"}}, "microscope-3d"};
  EXPECT_EQ(written, (Json{{"format", "lumifa-lesson"}, {"version", 2}, {"name", sent["name"]}, {"modules", items}}));

  // Import gives back exactly what was exported, including the name with the characters that the
  // file name had to replace.
  EXPECT_EQ(lesson_import(dialogs.open()), (Json{{"lesson", sent}, {"skipped", Json::array()}}));
  ASSERT_EQ(dialogs.opens.size(), 1u);
  EXPECT_EQ(dialogs.opens[0].filter_name, "Lumifa 课堂");
  EXPECT_EQ(dialogs.opens[0].extensions, std::vector<std::string>{"lumifa-lesson"});
  EXPECT_EQ(dialogs.opens[0].title, "导入课堂");
  EXPECT_EQ(dialogs.opens[0].folder, lumifa::shell::DialogFolder::documents);
  EXPECT_TRUE(store.lessons.empty()) << "importing does not store";

  // From here on both dialogs are cancelled. Export then reports an empty path and import reports
  // null; neither is an error.
  dialogs.answer.reset();
  EXPECT_EQ(lesson_export(dialogs.save(), sent), "");
  EXPECT_EQ(lesson_import(dialogs.open()), nullptr);
}

// Takes the lesson by value, so the caller's copy stays without notes.
Json with_notes(Json lesson, std::vector<std::string> notes) {
  lesson["notes"] = std::move(notes);
  return lesson;
}

// Notes are kept one per module, cleaned like names but keeping line breaks; a lesson whose notes
// are all empty has none, so it reads as lessons without notes always did.
TEST_F(LessonCommands, NotesAreStoredExportedAndImportedWithTheirModules) {
  // In the first note the outer spaces go, \r\n becomes \n and the direction override U+202E is
  // removed. Its empty second note stays, because notes match modules by position. The second
  // lesson's only note is blank, so the whole member is dropped.
  const Json sent = Json::array({with_notes(lesson("课", {"microscope-3d", "mse-origin-map"}), {" 先讲\r\n结构\u202E ", ""}),
                                 with_notes(lesson("空", {"microscope-3d"}), {"  "})});
  const Json stored = Json::array({with_notes(lesson("课", {"microscope-3d", "mse-origin-map"}), {"先讲\n结构", ""}),
                                   lesson("空", {"microscope-3d"})});
  EXPECT_EQ(lessons_save(store, sent), stored);
  EXPECT_EQ(lessons_get(store), stored);
  // Replaces the store with what the file holds, so the next check cannot be met from memory.
  store = lumifa::config::load_lessons();
  EXPECT_EQ(lessons_get(store), stored) << "kept in lessons.toml";

  FakeDialogs dialogs(home.path() / "课.lumifa-lesson");
  ASSERT_EQ(lesson_export(dialogs.save(), stored[0]), dialogs.answer->string());
  EXPECT_EQ(Json::parse(read_file(*dialogs.answer))["notes"], stored[0]["notes"]);
  // The imported lesson equals the stored one, including the empty note that holds the second
  // module's place.
  EXPECT_EQ(lesson_import(dialogs.open())["lesson"], stored[0]);

  // A sheet has its note too, and travels with keepInk in the same version 2 file.
  Json board = with_notes(lesson("板书", {"sheet:black", "microscope-3d"}), {"推导", ""});
  // Set to false because that is the value that gets written; a lesson without the member means
  // true.
  board["keepInk"] = false;
  ASSERT_EQ(lesson_export(dialogs.save(), board), dialogs.answer->string());
  EXPECT_EQ(Json::parse(read_file(*dialogs.answer)),
            (Json{{"format", "lumifa-lesson"}, {"version", 2}, {"name", "板书"},
                  {"modules", {{{"sheet", "black"}}, "microscope-3d"}}, {"keepInk", false}, {"notes", {"推导", ""}}}));
  EXPECT_EQ(lesson_import(dialogs.open())["lesson"], board);
  EXPECT_EQ(lessons_save(store, Json::array({board})), Json::array({board}));
  EXPECT_EQ(lessons_get(lumifa::config::load_lessons()), Json::array({board})) << "kept in lessons.toml";

  // A module this version lacks leaves with its note; the others keep theirs.
  write_file(*dialogs.answer, R"({"format":"lumifa-lesson","version":2,"name":"新","modules":["future","microscope-3d","future"],"notes":["甲","乙","丙"]})");
  // Notes are matched before unknown modules are removed. Positions 0 and 2 are unknown and take 甲
  // and 丙 with them, which leaves 乙 for the module at position 1. The unknown id occurs twice but
  // is listed once.
  EXPECT_EQ(lesson_import(dialogs.open()),
            (Json{{"lesson", with_notes(lesson("新", {"microscope-3d"}), {"乙"})}, {"skipped", {"future"}}}));
}

TEST_F(LessonCommands, SaveRejectsNotesThatDoNotFit) {
  std::string long_note;
  // 501 characters of three bytes each, 1503 bytes in all. The message reports 501, so the limit
  // counts characters.
  for (int i = 0; i < 501; ++i) long_note += "注";
  struct Case {
    Json lesson;
    std::string error;
  };
  // The number of notes must equal the number of modules; a short list is refused, not filled up.
  // The error for a long note names the lesson and the position of the module, counted from 1.
  const Case cases[] = {
      {with_notes(lesson("课", {"microscope-3d"}), {long_note}), "每条备注最多 500 个字（「课」第 1 个动画的备注有 501 个）"},
      {with_notes(lesson("课", {"microscope-3d", "microscope-3d"}), {"a"}), "「课」的备注有 1 条，动画有 2 个：两者应一样多"},
      {{{"name", "课"}, {"modules", {"microscope-3d"}}, {"notes", "a"}}, "invalid lesson 1: notes must be an array of strings"},
      {{{"name", "课"}, {"modules", {"microscope-3d"}}, {"notes", {1}}}, "invalid lesson 1: notes must be an array of strings"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { lessons_save(store, Json::array({c.lesson})); }), c.error) << c.lesson.dump();
  }
  // No list was valid so far, so not even an empty lessons.toml may have been created.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_NO_THROW(lessons_save(store, Json::array({with_notes(lesson("课", {"microscope-3d"}), {std::string(500, 'x')})})));
}

TEST_F(LessonCommands, ExportValidatesTheLessonBeforeAnyDialog) {
  FakeDialogs dialogs(home.path() / "x.lumifa-lesson");
  EXPECT_EQ(error_of([&] { lesson_export(dialogs.save(), lesson("课", {"nope"})); }), "unknown animation id: nope");
  EXPECT_EQ(error_of([&] { lesson_export(dialogs.save(), lesson(" ", {})); }), "课堂名称不能为空");
  // Both lessons were refused before the user was asked for a place to put them.
  EXPECT_TRUE(dialogs.saves.empty());
  dialogs.answer = home.path() / "no-such-folder" / "x.lumifa-lesson";
  // The lesson is valid here, so the dialog is answered and the failure comes from the write. The
  // missing folder is reported, not created.
  EXPECT_EQ(error_of([&] { lesson_export(dialogs.save(), lesson("课", {})); }), "写入文件失败：No such file or directory");
}

TEST_F(LessonCommands, ImportSkipsUnknownModulesAndRejectsWhatIsNoLesson) {
  FakeDialogs dialogs(home.path() / "in.lumifa-lesson");
  // Puts the text where the open dialog points and imports it; the file is overwritten on each
  // call.
  const auto import_text = [&](const std::string& text) {
    write_file(*dialogs.answer, text);
    return lesson_import(dialogs.open());
  };
  // A version 1 file is still accepted. Its name is trimmed, the extra member is ignored, and
  // unknown ids are listed in the order they first occur.
  EXPECT_EQ(import_text(R"({"format":"lumifa-lesson","version":1,"name":" 新课 ","modules":["future-module","microscope-3d","x","future-module"],"extra":1})"),
            (Json{{"lesson", lesson("新课", {"microscope-3d"})}, {"skipped", {"future-module", "x"}}}))
      << "each skipped id named once";
  // UTF-16 with its byte-order mark, as a Windows editor saves it, in either byte order.
  const std::u16string wide = u"{\"format\":\"lumifa-lesson\",\"version\":1,\"name\":\"第一课😀\",\"modules\":[\"microscope-3d\"]}\r\n";
  const auto utf16 = [&](bool little) {
    // The byte-order mark is FF FE for little-endian and FE FF for big-endian text. The units are
    // then split into bytes by hand, so the result does not depend on the machine running the
    // test.
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t u : wide) {
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      // The braces build a string of exactly two bytes, so the zero byte of an ASCII character is
      // kept.
      out += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
  };
  const Json read{{"lesson", lesson("第一课😀", {"microscope-3d"})}, {"skipped", Json::array()}};
  const std::string file = lesson_file_text({"第一课😀", {"microscope-3d"}});
  struct Read {
    std::string what, text;
  };
  // The same lesson in four encodings must read the same; the UTF-16 texts also end in a line
  // break, which is allowed after the JSON.
  for (const auto& c : {Read{"UTF-8", file}, Read{"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + file},
                        Read{"UTF-16LE with its mark", utf16(true)}, Read{"UTF-16BE with its mark", utf16(false)}})
    EXPECT_EQ(import_text(c.text), read) << c.what;

  // Text in another encoding is named as such: GBK (the legacy code page), UTF-16 without a mark,
  // UTF-16 with a lone surrogate or cut in half.
  const std::string wrong = "课堂文件的编码不对（不是 UTF-8，可能是 GBK 或 UTF-16）：请在编辑器里另存为 UTF-8 后再导入";
  const std::string gbk = "{\"format\":\"lumifa-lesson\",\"version\":1,\"name\":\"\xB5\xDA\xD2\xBB\xBF\xCE\",\"modules\":[]}";
  // substr(2) removes the mark. substr(0, 9) leaves the mark, three whole units and half of a
  // fourth. The last text holds the high surrogate D83D followed by a brace instead of a low
  // surrogate; it contains a zero byte, so its length of 6 must be given.
  for (const std::string& text : {gbk, "\xEF\xBB\xBF" + gbk, utf16(true).substr(2), utf16(false).substr(2),
                                  utf16(true).substr(0, 9), std::string("\xFF\xFE\x3D\xD8{\0", 6)})
    EXPECT_EQ(error_of([&] { import_text(text); }), wrong) << text;

  // A file none of whose modules this version has is refused, not imported empty.
  EXPECT_EQ(error_of([&] { import_text(lesson_file_text({"课", {"future-a", "future-b", "future-a"}})); }),
            "课堂文件里的动画此版本都没有（future-a、future-b），没有导入");
  // A sheet exists in every lesson file's vocabulary whatever modules are known, so it does not
  // count as a found module here. With nothing else recognised, the file is refused.
  EXPECT_EQ(error_of([&] { import_text(lesson_file_text({"课", {"sheet:white", "future-a"}})); }),
            "课堂文件里的动画此版本都没有（future-a），没有导入")
      << "a sheet is no module of this version";
  // One known module is enough: the sheet is kept with it, and only the unknown id is skipped.
  EXPECT_EQ(import_text(lesson_file_text({"板书", {"sheet:black", "future-a", "microscope-3d"}})),
            (Json{{"lesson", lesson("板书", {"sheet:black", "microscope-3d"})}, {"skipped", {"future-a"}}}));

  // 51 known modules and one unknown. The expected message says 51, not 52, so unknown modules are
  // removed before the limit is applied.
  std::vector<std::string> many(51, "microscope-3d");
  many.emplace_back("future-module");
  const std::string too_many = lesson_file_text({"课", many});
  struct Case {
    std::string text, error;
  };
  // The checks run from the outside in: valid JSON, then the format marker, the version, the name
  // and module list, the notes, and last the limits that also apply to saving. A file of another
  // kind thus gets the plain "not a lesson file" text, while a version that is too high is named
  // by its number. A sheet object must have a known colour and no further member.
  const Case cases[] = {
      {"", "不是 Lumifa 课堂文件：内容不是有效的 JSON"},
      {"\x89PNG\r\n\x1a\n", "不是 Lumifa 课堂文件：内容不是有效的 JSON"},
      {"[1,2]", "不是 Lumifa 课堂文件"},
      {R"({"favorites":[]})", "不是 Lumifa 课堂文件"},
      {R"({"format":"other","version":1,"name":"a","modules":[]})", "不是 Lumifa 课堂文件"},
      {R"({"format":"lumifa-lesson","name":"a","modules":[]})", "不是 Lumifa 课堂文件：缺少格式版本"},
      {R"({"format":"lumifa-lesson","version":3,"name":"a","modules":[]})", "课堂文件的格式版本 3 不受此版本支持"},
      {R"({"format":"lumifa-lesson","version":2,"name":"a","modules":[{"sheet":"red"}]})", "不是 Lumifa 课堂文件：缺少课堂名称或动画列表"},
      {R"({"format":"lumifa-lesson","version":2,"name":"a","modules":[{"sheet":"white","x":1}]})", "不是 Lumifa 课堂文件：缺少课堂名称或动画列表"},
      {R"({"format":"lumifa-lesson","version":2,"name":"a","modules":["microscope-3d"],"notes":[1]})",
       "不是 Lumifa 课堂文件：备注不是一列文字"},
      {R"({"format":"lumifa-lesson","version":2,"name":"a","modules":["microscope-3d"],"notes":["a","b"]})",
       "「a」的备注有 2 条，动画有 1 个：两者应一样多"},
      {R"({"format":"lumifa-lesson","version":1,"modules":[]})", "不是 Lumifa 课堂文件：缺少课堂名称或动画列表"},
      {R"({"format":"lumifa-lesson","version":1,"name":"a","modules":[1]})", "不是 Lumifa 课堂文件：缺少课堂名称或动画列表"},
      {R"({"format":"lumifa-lesson","version":1,"name":"","modules":[]})", "课堂名称不能为空"},
      {too_many, "一节课最多 50 个动画（「课」有 51 个）"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of([&] { import_text(c.text); }), c.error) << c.text;

  // 50 MB is not read at all.
  write_file(*dialogs.answer, "");
  // Makes a file of 50 * 1048576 bytes without writing them out, well over the limit of 1 MB.
  fs::resize_file(*dialogs.answer, 50u << 20);
  EXPECT_EQ(error_of([&] { lesson_import(dialogs.open()); }), "课堂文件过大（超过 1 MB）");
  // The dialog can return a path that does not exist by the time it is read; the system's reason
  // is passed on.
  dialogs.answer = home.path() / "gone.lumifa-lesson";
  EXPECT_EQ(error_of([&] { lesson_import(dialogs.open()); }), "读取文件失败：No such file or directory");
}

// A lesson name keeps no control, format or bidirectional character, whichever way it comes in:
// from the page, from a lesson file or from lessons.toml (the rule of export file names).
TEST_F(LessonCommands, NamesLoseControlAndBidirectionalCharactersWhereverTheyComeFrom) {
  struct Case {
    const char* sent;
    const char* stored;
  };
  // Inner spaces and line breaks are treated differently: a line break within a name is removed
  // without a space in its place, as in the second row. In the fourth row the no-break space, the
  // control characters and the ordinary spaces around the name all go. Notes differ here, since
  // they keep their line breaks.
  const Case cases[] = {
      {"\u202E课堂gnp.exe", "课堂gnp.exe"},
      {"第一\n课\t", "第一课"},
      {"\u200F\u2066A\u2069\u200B", "A"},
      {" \u00A0\x01 名\x7f\u0085 ", "名"},
      {"\u061C\u2028左\u2029\uFEFF", "左"},
  };
  FakeDialogs dialogs(home.path() / "in.lumifa-lesson");
  for (const auto& c : cases) {
    EXPECT_EQ(lessons_save(store, Json::array({lesson(c.sent, {})})), Json::array({lesson(c.stored, {})})) << c.stored;
    // The first route is the page: the cleaned name is in the command's answer and also in the
    // file.
    EXPECT_EQ(lumifa::config::load_lessons().lessons, (Lessons{{c.stored, {}}})) << c.stored;
    write_file(*dialogs.answer, Json{{"format", "lumifa-lesson"}, {"version", 1}, {"name", c.sent}, {"modules", Json::array()}}.dump());
    // The second route is a lesson file, written here as raw JSON so that the name arrives
    // uncleaned.
    EXPECT_EQ(lesson_import(dialogs.open()), (Json{{"lesson", lesson(c.stored, {})}, {"skipped", Json::array()}})) << c.stored;
    write_file(file, lumifa::config::serialize_lessons({{c.sent, {}}}).text);
    // The third route is lessons.toml itself. The uncleaned name is serialised straight into it,
    // past the save command, so the cleaning must happen on loading.
    EXPECT_EQ(lumifa::config::load_lessons().lessons, (Lessons{{c.stored, {}}})) << c.stored << ": read from lessons.toml";
  }
  // This name consists solely of characters that are removed, so it is empty when the length is
  // checked and gets the error for an empty name.
  EXPECT_EQ(error_of([&] { lessons_save(store, Json::array({lesson("\u202E\u202C\x01", {})})); }), "课堂名称不能为空");
}

#ifndef _WIN32
// The user's chosen name is what gets the file: a link planted there is replaced by the lesson
// file, and the file it pointed to keeps its content.
TEST_F(LessonCommands, ExportReplacesALinkAtTheChosenNameNeverTheFileBehindIt) {
  const fs::path target = home.path() / "elsewhere.txt", link = home.path() / "课.lumifa-lesson";
  write_file(target, "someone else's file");
  // Export is pointed at the link, so a plain open for writing would follow it and overwrite the
  // target.
  fs::create_symlink(target, link);
  FakeDialogs dialogs(link);
  EXPECT_EQ(lesson_export(dialogs.save(), lesson("课", {"microscope-3d"})), link.string());
  EXPECT_EQ(read_file(target), "someone else's file");
  // The name now belongs to a regular file, so the link was replaced and not written through.
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(Json::parse(read_file(link))["name"], "课");
}

// A FIFO (or device) chosen as a lesson file is refused at once: a read would wait for a writer
// for ever, holding a worker and the process after its window closed.
TEST_F(LessonCommands, ImportRefusesAFifoWithoutWaitingOnIt) {
  const fs::path fifo = home.path() / "pipe.lumifa-lesson";
  // Nothing opens the writing end, so a blocking open for reading would not return.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FakeDialogs dialogs(fifo);
  // Shared with the thread, which is detached and may outlive this function if the import hangs.
  auto answer = std::make_shared<std::promise<std::string>>();
  // The import runs on its own thread so that a hang shows as a failed check and does not stop the
  // whole test run. The thread is detached because joining it would wait just as long.
  std::thread([answer, open = dialogs.open()] {
    try {
      lesson_import(open);
      answer->set_value("(read)");
    } catch (const CommandError& error) {
      answer->set_value(error.value.get<std::string>());
    }
  }).detach();
  auto outcome = answer->get_future();
  // Five seconds is a ceiling for a hang; a correct refusal comes at once and ends the wait early.
  const bool answered = outcome.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  if (!answered) {
    // Let the stuck read go, so the test process can end.
    std::FILE* writer = std::fopen(fifo.c_str(), "w");
    if (writer) std::fclose(writer);
  }
  // Must come before get, which would block if no answer had been set.
  ASSERT_TRUE(answered) << "the import waited on the FIFO";
  EXPECT_EQ(outcome.get(), "读取文件失败：不是普通文件");
}
#endif

// The commands as the page reaches them through the channel.
TEST_F(LessonCommands, AreRegisteredWithTheirArgumentsAndThreads) {
  lumifa::ipc::Dispatcher d("main");
  lumifa::config::ConfigStore prefs;
  // Without a path both dialogs act as cancelled, so the export row expects "" and the import row
  // expects null.
  FakeDialogs dialogs;
  // The commands work on the fixture's store and on these dialogs, so both must stay alive while
  // the commands are run.
  lumifa::app::register_commands(d, prefs, store, {dialogs.save(), dialogs.open()});
  using lumifa::ipc::Runs;
  struct Case {
    const char* name;
    Json args;
    bool ok;
    Json value;
    Runs runs;
  };
  // The rows depend on their order: lessons_get expects the lesson saved by the row before it. The
  // two commands that use the store are ordered, while export and import, which may wait on a
  // dialog, run on a worker. A wrong type is refused by the argument check, so its text names the
  // argument and the command, unlike the lesson errors tested above.
  const Case cases[] = {
      {"lessons_save", {{"lessons", Json::array({lesson("课", {"microscope-3d"})})}}, true, Json::array({lesson("课", {"microscope-3d"})}),
       Runs::ordered},
      {"lessons_get", Json::object(), true, Json::array({lesson("课", {"microscope-3d"})}), Runs::ordered},
      {"lessons_save", Json::object(), false, "invalid args `lessons` for command `lessons_save`: command lessons_save missing required key lessons",
       Runs::ordered},
      {"lessons_save", {{"lessons", {{"name", "x"}}}}, false,
       "invalid args `lessons` for command `lessons_save`: invalid type: map, expected a sequence", Runs::ordered},
      {"lesson_export", {{"lesson", lesson("课", {})}}, true, "", Runs::worker},
      {"lesson_export", {{"lesson", Json::array()}}, false,
       "invalid args `lesson` for command `lesson_export`: invalid type: sequence, expected a map", Runs::worker},
      {"lesson_import", Json::object(), true, nullptr, Runs::worker},
  };
  for (const auto& c : cases) {
    lumifa::ipc::Outcome refusal;
    const auto* command = d.lookup("main", c.name, refusal);
    // Stops the test here, since the next lines dereference the command.
    ASSERT_NE(command, nullptr) << c.name;
    EXPECT_EQ(command->runs, c.runs) << c.name;
    // Calls the handler directly on this thread; runs only states where it belongs and is compared
    // separately.
    const auto outcome = lumifa::ipc::Dispatcher::run(*command, c.name, c.args);
    EXPECT_EQ(outcome.ok, c.ok) << c.name;
    EXPECT_EQ(outcome.value, c.value) << c.name;
  }
}

}  // namespace
