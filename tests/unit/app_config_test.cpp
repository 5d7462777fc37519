/*
 * Checks how an application configuration becomes TOML text and comes back from it, and how that
 * text is found, loaded and saved under the home folder. The text tests call serialize_config,
 * parse_config and try_parse_config directly, with no file involved. The ConfigOnDisk tests work
 * in a temporary home and go through load_config, ConfigStore and save_config. Text that is
 * refused loads as the empty record together with a damaged flag. That flag has to travel into the
 * store with the record, because the first save uses it to put the old file aside before writing.
 */
#include <gtest/gtest.h>

#include "app_config/app_config.hpp"
#include "calendar/utc_date.hpp"
#include "support.hpp"

using lumifa::config::AppConfig;
using lumifa::config::config_path;
using lumifa::config::ConfigStore;
using lumifa::config::load_config;
using lumifa::config::parse_config;
using lumifa::config::save_config;
using lumifa::config::serialize_config;
using lumifa::testing::CapturedLog;
using lumifa::testing::read_file;
using lumifa::testing::ScopedEnv;
using lumifa::testing::ScopedHome;
using lumifa::testing::TempDir;
using lumifa::testing::write_file;
namespace fs = std::filesystem;

namespace {

// The swapped flag is left at its default, so kExampleText has no line for it. The two are a pair:
// a change to one needs the same change in the other.
const AppConfig kExample = {{"materials-tetrahedron", "microscope-3d"}, {{"microscope-3d", "2026-03-01"}}};
const char* const kExampleText =
    "favorites = [\n"
    "    \"materials-tetrahedron\",\n"
    "    \"microscope-3d\",\n"
    "]\n"
    "\n"
    "[[recent]]\n"
    "id = \"microscope-3d\"\n"
    "opened_at = \"2026-03-01\"\n";

TEST(ConfigPath, TakesTheFirstUsableHomeVariable) {
  struct Case {
    std::optional<std::string> userprofile, home;
    const char* base;
  };
  // An empty variable counts like one that is not set: with USERPROFILE "" and HOME "/home/ann"
  // the base is "/home/ann". When neither gives a value the path is relative, starting at ".".
  const Case cases[] = {
      {"/users/ann", "/home/ann", "/users/ann"},
      {"", "/home/ann", "/home/ann"},
      {std::nullopt, "/home/ann", "/home/ann"},
      {std::nullopt, "", "."},
      {std::nullopt, std::nullopt, "."},
      {"/users/文档", std::nullopt, "/users/文档"},
  };
  for (const auto& c : cases) {
    // Both variables are given in every round, since a value from the machine's own environment
    // could otherwise decide the result.
    ScopedEnv profile("USERPROFILE", c.userprofile), home("HOME", c.home);
    // utf8_path reads the base as UTF-8 on every platform. A path built straight from the char
    // pointer would use the system's code page on Windows, and the case with Chinese characters
    // would differ.
    EXPECT_EQ(config_path(), lumifa::platform::utf8_path(c.base) / ".lumifa_app" / "config.toml") << "base " << c.base;
  }
}

TEST(ConfigFile, IsWrittenInTheExactLayout) {
  struct Case {
    AppConfig config;
    const char* text;
  };
  const Case cases[] = {
      {{}, "favorites = []\nrecent = []\n"},
      {{{"microscope-3d"}, {}}, "favorites = [\"microscope-3d\"]\nrecent = []\n"},
      {{{"microscope-3d"}, {{"a", "2026-01-02"}}, true},
       "favorites = [\"microscope-3d\"]\npresenter_screens_swapped = true\n\n[[recent]]\nid = \"a\"\nopened_at = \"2026-01-02\"\n"},
      {kExample, kExampleText},
      {{{}, {{"a", "2026-01-02"}, {"b", "2026-01-01"}}},
       "favorites = []\n\n[[recent]]\nid = \"a\"\nopened_at = \"2026-01-02\"\n\n[[recent]]\nid = \"b\"\nopened_at = \"2026-01-01\"\n"},
      {{{"q\"uote", "back\\slash", "tab\tnl\ncr\r", "\x01\x1f\x7f", "\b\f", "中文"}, {}},
       "favorites = [\n    \"q\\\"uote\",\n    \"back\\\\slash\",\n    \"tab\\tnl\\ncr\\r\",\n    \"\\u0001\\u001F\\u007F\",\n"
       "    \"\\b\\f\",\n    \"中文\",\n]\nrecent = []\n"},
  };
  for (const auto& c : cases) {
    const auto out = serialize_config(c.config);
    EXPECT_EQ(out.error, "");
    EXPECT_EQ(out.text, c.text);
  }
}

TEST(ConfigFile, ReadsBackWhateverItWrites) {
  std::string every_byte;
  // Starts at 1 because NUL has its own entry below, built with an explicit length of 3; without
  // the length the string would end after "a".
  for (int c = 1; c < 0x80; ++c) every_byte += static_cast<char>(c);
  // Strings that could end a quoted value early, start an escape, or pass for TOML structure. All
  // of them must come back as plain data, also the one that looks like a whole [[recent]] table.
  const std::vector<std::string> ids = {
      "", "microscope-3d", "\"", "\\", "\\\"", "\"\"\"", "'''", std::string("a\0b", 3), every_byte, "材料关系四面体", "🔬 emoji", "café § 、。《》﹏ \xef\xbb\xbe", "\xc2\x80", "\xef\xbf\xbf",
      "[[recent]]\nid = \"x\"", "# not a comment", std::string(5000, 'x'),
  };
  AppConfig config;
  for (const auto& id : ids) {
    config.favorites.push_back(id);
    // The date differs from the id, so a reader or writer that exchanged the two fields would fail
    // the comparison.
    config.recent.push_back({id, id + "-date"});
  }
  config.favorites[7] = std::string("a\0b", 3);
  // The large record uses the multi-line array. The small ones cover the other forms: empty
  // arrays, a lone quote in a one-line array, a backslash and an escaped quote in a single recent
  // entry, and the swapped flag.
  for (const AppConfig& c : {config, AppConfig{}, AppConfig{{ids[2]}, {}}, AppConfig{{}, {{ids[3], ids[4]}}},
                            AppConfig{{ids[2]}, {}, true}}) {
    const auto out = serialize_config(c);
    // Stops here on an error, because the text is then empty and would parse as an empty record,
    // adding a second failure that hides the first.
    ASSERT_EQ(out.error, "");
    EXPECT_EQ(parse_config(out.text), c) << out.text;
  }
}

TEST(ConfigFile, RefusesToWriteTextThatIsNotUtf8) {
  // The bad bytes sit in turn in a favourite, a recent id and a recent opened_at, so each text
  // field has to be checked.
  const AppConfig cases[] = {
      {{"ok", "bad\xff"}, {}},
      {{}, {{"\xc0\xaf", "2026-01-01"}}},        // an overlong "/"
      {{}, {{"ok", "\xed\xa0\x80"}}},            // a UTF-16 surrogate
      {{"\xf4\x90\x80\x80"}, {}},                // past U+10FFFF
      {{"cut \xe4\xb8"}, {}},                    // a sequence cut short
  };
  for (const auto& c : cases) {
    const auto out = serialize_config(c);
    EXPECT_NE(out.error, "");
    // A refusal gives no partial text that a caller could write over a good file.
    EXPECT_EQ(out.text, "");
  }
  EXPECT_EQ(serialize_config({{"bad\xff"}, {}}).error, "favorites[0] is not valid UTF-8");
  // The message names the entry, counted from 0, and the field: entry 0 and the id of entry 1
  // pass, so the fault is reported at recent[1].opened_at.
  EXPECT_EQ(serialize_config({{}, {{"ok", "x"}, {"ok", "\xff"}}}).error, "recent[1].opened_at is not valid UTF-8");
}

class ConfigOnDisk : public ::testing::Test {
 protected:
  // The order of these members matters: home is built from dir, and file from home, and members
  // are initialised in the order they are declared.
  TempDir dir;
  ScopedHome home{dir.path()};
  fs::path file = home.config();
};

TEST_F(ConfigOnDisk, LoadsWhatTheFileHolds) {
  struct Case {
    const char* name;
    // A std::string rather than a char pointer, so the case with a NUL byte keeps it: its length
    // of 19 counts 18 characters of TOML and the NUL.
    std::string text;
    AppConfig expected;
  };
  // Unknown keys are ignored, but a known key of the wrong type empties the whole record, even
  // when the favourites before it were good. Values themselves are not judged: repeated
  // favourites, twelve recent entries and a date of "whenever" all load unchanged.
  const Case cases[] = {
      {"the written layout", kExampleText, kExample},
      {"an empty file", "", {}},
      {"an extra top-level key", "theme = \"dark\"\n" + std::string(kExampleText), kExample},
      {"extra keys in a recent entry", "[[recent]]\nid = \"a\"\nopened_at = \"b\"\npinned = true\n", {{}, {{"a", "b"}}}},
      {"inline tables and any spacing", "recent=[{id='a',opened_at='x'}]\nfavorites=['q']", {{"q"}, {{"a", "x"}}}},
      {"unchecked values", "favorites = [\"nope\", \"nope\"]\n" + std::string(12, ' ') + "\n" + [] {
         std::string t;
         for (int i = 0; i < 12; ++i) t += "[[recent]]\nid = \"r" + std::to_string(i) + "\"\nopened_at = \"whenever\"\n";
         return t;
       }(),
       [] {
         AppConfig c{{"nope", "nope"}, {}};
         for (int i = 0; i < 12; ++i) c.recent.push_back({"r" + std::to_string(i), "whenever"});
         return c;
       }()},
      {"only favorites", "favorites = [\"microscope-3d\"]\n", {{"microscope-3d"}, {}}},
      {"non-ASCII text in strings and comments",
       "# 收藏与最近：§ 《目录》\nfavorites = [\"café\", \"、。《》\", 'Ωμέγα', \"\xef\xbb\xbe\"] # ﹏\n", {{"café", "、。《》", "Ωμέγα", "\xef\xbb\xbe"}, {}}},
      {"a byte-order mark", "\xef\xbb\xbf" "favorites = [\"a\"]\n", {{"a"}, {}}},
      {"screens swapped", "presenter_screens_swapped = true\nfavorites = [\"a\"]\n", {{"a"}, {}, true}},
      {"screens not swapped", "presenter_screens_swapped = false\n", {}},
      {"screens swapped as a string", "favorites = [\"a\"]\npresenter_screens_swapped = \"yes\"\n", {}},
      // Every rejection gives the empty record, favourites included.
      {"a recent entry without opened_at", "favorites = [\"a\"]\n[[recent]]\nid = \"a\"\n", {}},
      {"a recent entry without id", "favorites = [\"a\"]\n[[recent]]\nopened_at = \"x\"\n", {}},
      {"opened_at as a TOML date", "favorites = [\"a\"]\n[[recent]]\nid = \"a\"\nopened_at = 2026-03-01\n", {}},
      {"an id that is a number", "[[recent]]\nid = 5\nopened_at = \"x\"\n", {}},
      {"favorites not an array", "favorites = \"a\"\n", {}},
      {"favorites holding a number", "favorites = [\"a\", 1]\n", {}},
      {"favorites as a table", "[favorites]\na = 1\n", {}},
      {"recent holding strings", "favorites = [\"a\"]\nrecent = [\"a\"]\n", {}},
      {"recent as a table", "[recent]\nid = \"a\"\nopened_at = \"x\"\n", {}},
      {"a key given twice", "favorites = [\"a\"]\nfavorites = [\"b\"]\n", {}},
      {"bad syntax", "favorites = [\"a\"\n", {}},
      {"not UTF-8", "favorites = [\"caf\xe9\"]\n", {}},
      {"a NUL byte", std::string("favorites = [\"a\"]\n\0", 19), {}},
      // Characters that toml++ 3.3 mistakes for impossible where it tests for whitespace.
      {"U+FEFE after a bare key", "favorites = []\nff\xef\xbb\xbe", {}},
      {"U+00A7 after a quoted key", "\"favorites\"\xc2\xa7= []\n", {}},
      {"U+3001 after a value", "favorites = [\"a\"]\xe3\x80\x81\n", {}},
      {"U+00A7 after a line-ending backslash", "favorites = [\"\"\"\\\n \xc2\xa7\"\"\"]\n", {{"\xc2\xa7"}, {}}},
  };
  // Set up before the loop so that it covers the rejected texts too. Loading stays silent about
  // them; the warning comes with the first save.
  CapturedLog log;
  for (const auto& c : cases) {
    write_file(file, c.text);
    EXPECT_EQ(load_config().config, c.expected) << c.name;
    // Compared after the load and for rejected texts as well, since the damaged file must still be
    // there for the first save to keep.
    EXPECT_EQ(read_file(file), c.text) << c.name << ": loading leaves the file as it was";
  }
  EXPECT_EQ(log.lines(), std::vector<std::string>{}) << "loading logs nothing";
}

TEST_F(ConfigOnDisk, LoadsTheEmptyRecordWithoutAReadableFile) {
  EXPECT_EQ(load_config().config, AppConfig{}) << "no file";
  EXPECT_FALSE(fs::exists(file.parent_path())) << "loading creates nothing";
  // Creates a folder at the path of config.toml itself, parents included, so the path exists but
  // cannot be read as a file.
  fs::create_directories(file);
  EXPECT_EQ(load_config().config, AppConfig{}) << "a folder in the file's place";
}

// Text past the reader's bounds loads as a damaged file instead of overflowing the TOML reader's
// stack, while real nesting, dots inside strings and large files within the bound still load.
TEST(ConfigBounds, RefusesDeepOrHugeTextAndKeepsEverythingReal) {
  // Joins copies of part with glue between them and none in front: repeat("a", 3, ".") gives
  // "a.a.a".
  const auto repeat = [](std::string_view part, int times, std::string_view glue) {
    std::string out;
    for (int i = 0; i < times; ++i) out += std::string(i ? glue : "") + std::string(part);
    return out;
  };
  // Put before the text under test, so a case that loads must still yield exactly this favourite,
  // and a refusal cannot pass for an empty record.
  const std::string favorites = "favorites = [\"microscope-3d\"]\n";
  const AppConfig loaded{{"microscope-3d"}, {}};
  struct Case {
    const char* name;
    std::string text;
    bool loads;
  };
  // Depth adds up across constructs. A header of 60 parts loads, but with a 60-part key below it
  // the depth is 120 and the text is refused; 30 inline tables with 4-part keys also make 120. The
  // size case lands one byte over 16 MiB: the text around the x characters takes 11 bytes beside
  // the favourites line, and only 10 are subtracted.
  const Case cases[] = {
      {"a dotted key of 150 000 parts", favorites + "x." + repeat("a", 150000, ".") + " = 1\n", false},
      {"a dotted key of 101 parts", favorites + repeat("a", 101, ".") + " = 1\n", false},
      {"a dotted key of 99 parts", favorites + repeat("a", 99, ".") + " = 1\n", true},
      {"spaced and quoted parts", favorites + repeat("\"a\" . 'b'", 60, " . ") + " = 1\n", false},
      {"a header of 150 000 parts", favorites + "[" + repeat("a", 150000, ".") + "]\n", false},
      {"an array-of-tables header of 100 parts", favorites + "[[" + repeat("a", 100, ".") + "]]\n", false},
      {"a header of 60 parts", favorites + "[" + repeat("a", 60, ".") + "]\nb = 1\n", true},
      {"a header and a key each within, too deep together", favorites + "[" + repeat("a", 60, ".") + "]\n" + repeat("b", 60, ".") + " = 1\n", false},
      {"dotted keys in nested inline tables", favorites + "t = " + repeat("{ a.a.a.a = ", 30, "") + "1" + repeat("}", 30, "") + "\n", false},
      {"arrays nested 200 deep", favorites + "x = " + repeat("[", 200, "") + repeat("]", 200, "") + "\n", false},
      {"arrays nested 50 deep", favorites + "x = " + repeat("[", 50, "") + repeat("]", 50, "") + "\n", true},
      {"dots inside strings and comments", favorites + "\"" + repeat("a", 5000, ".") + "\" = '" + repeat("b", 5000, ".") +
                                               "'\ny = \"\"\"" + repeat("c", 5000, ".") + "\"\"\"\n# " + repeat("d", 5000, ".") + "\n", true},
      {"floats in an array", favorites + "x = [" + repeat("1.5", 5000, ", ") + "]\n", true},
      {"a dotted key after a multi-line string with quotes at its end", favorites + "s = \"\"\"a\"\"\"\"\"\n" + repeat("a", 101, ".") + " = 1\n", false},
      {"16 MiB and one byte", favorites + "notes = \"" + std::string((16 << 20) - favorites.size() - 10, 'x') + "\"\n", false},
      {"10 MB in a string", favorites + "notes = \"" + std::string(10'000'000, 'x') + "\"\n", true},
  };
  for (const auto& c : cases) {
    // Returns an optional, which tells refused text apart from text that holds an empty record.
    const auto parsed = lumifa::config::try_parse_config(c.text);
    EXPECT_EQ(parsed.has_value(), c.loads) << c.name;
    // Checks parsed as well, because the EXPECT above does not stop the test and an empty optional
    // must not be dereferenced.
    if (c.loads && parsed) {
      EXPECT_EQ(*parsed, loaded) << c.name;
    }
  }
}

// A file that fails to load is moved aside before the first save replaces it, and where it went
// is logged; a later save, or a file that loaded, moves nothing.
TEST_F(ConfigOnDisk, KeepsADamagedFileAsideBeforeTheFirstSave) {
  // The favourites array is never closed, so the text is a syntax error although both names are
  // still readable in it.
  const std::string damaged = "favorites = [\"microscope-3d\", \"mse-origin-map\"\nrecent = []\n";
  write_file(file, damaged);
  auto loaded = load_config();
  EXPECT_TRUE(loaded.damaged);
  EXPECT_EQ(loaded.config, AppConfig{});
  EXPECT_EQ(read_file(file), damaged) << "loading leaves the file as it was";

  const fs::path aside = file.parent_path() / ("config.toml.damaged-" + lumifa::calendar::utc_date(std::chrono::system_clock::now()));
  // Occupies the name for today's date, which forces the save to choose the next one, ending in
  // "-2", instead of overwriting the earlier copy.
  write_file(aside, "an earlier damaged file");
  CapturedLog log;
  // The whole load result is moved in, not just its config, so the store learns that the file on
  // disk was damaged.
  ConfigStore store(std::move(loaded));
  store.with([](AppConfig& c) { c.favorites = {"a"}; });
  save_config(store);
  // The second save must not move the file again, as by now it is the good one written by the
  // first.
  save_config(store);
  const fs::path second = aside.string() + "-2";
  EXPECT_EQ(read_file(second), damaged) << "the damaged file is kept whole, beside the earlier one";
  EXPECT_EQ(read_file(aside), "an earlier damaged file");
  EXPECT_EQ(read_file(file), "favorites = [\"a\"]\nrecent = []\n");
  ASSERT_EQ(log.lines().size(), 1u) << "logged once";
  // Compares only the end of the line, so whatever the log puts before the tag is left open.
  EXPECT_TRUE(log.lines()[0].ends_with("[lumifa_app_lib::app_config][WARN] config " + file.string() + " could not be loaded; kept it as " +
                                       second.string()))
      << log.lines()[0];
  // Three entries: the new config.toml and the two damaged copies. A temporary file left by a save
  // would make it four.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 3);

  EXPECT_FALSE(load_config().damaged) << "a valid file";
  // An absent file gives the empty record too, but it does not count as damaged, so there is
  // nothing to put aside.
  fs::remove(file);
  EXPECT_FALSE(load_config().damaged) << "no file";
}

TEST_F(ConfigOnDisk, SavesTheRecordAndCreatesTheFolder) {
  CapturedLog log;
  write_file(dir.path() / "unrelated", "x");
  ConfigStore store(kExample);
  // The configuration folder does not exist yet at this point, so the save has to create it.
  save_config(store);
  EXPECT_EQ(read_file(file), kExampleText);

  store.with([](AppConfig& c) { c = {{"a"}, {}}; });
  save_config(store);
  // The new text is shorter than the example, so a write over the old file without cutting it
  // would leave old lines at the end.
  EXPECT_EQ(read_file(file), "favorites = [\"a\"]\nrecent = []\n") << "the whole file is replaced";
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments.
  EXPECT_EQ(load_config().config, (AppConfig{{"a"}, {}}));
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST_F(ConfigOnDisk, ReplacesAFileWithExtraKeys) {
  write_file(file, "theme = \"dark\"\n" + std::string(kExampleText));
  // The record has no place for the extra key, so theme is lost at this point and the save writes
  // a file without it.
  ConfigStore store(load_config().config);
  save_config(store);
  EXPECT_EQ(read_file(file), kExampleText);
}

TEST(ConfigStoreLock, StopsTheProcessOnceAHolderFailed) {
  ConfigStore store;
  // The exception still reaches the caller, while the store remembers that a holder left midway
  // and its record may be half changed.
  EXPECT_THROW(store.with([](AppConfig&) -> int { throw std::bad_alloc(); }), std::bad_alloc);
  // EXPECT_DEATH runs the call in a child process and looks for the message in its error output,
  // so the test program itself goes on.
  EXPECT_DEATH(store.with([](AppConfig&) { return 0; }), "config lock poisoned");
}

}  // namespace
