/*
 * Checks the commands that keep favourites, recent animations and the presenter screen setting,
 * first as plain functions on a ConfigStore and then by name through a Dispatcher. The fixture
 * points the home folder at a temporary directory, so the config file a change writes can be read
 * back with load_config and compared with the record in memory. The tests tell three views apart:
 * the reply for the page, the store's record and the file. Tests through the Dispatcher look a
 * command up, admit it and then run it, in that order.
 */
#include <gtest/gtest.h>

#include <set>

#include "commands/export_cmd.hpp"
#include "commands/prefs_cmd.hpp"
#include "ipc/dispatch.hpp"
#include "app/register_commands.hpp"
#include "lumifa_version.h"
#include "support.hpp"

using namespace std::chrono;
using lumifa::commands::cmd_get_app_info;
using lumifa::commands::fav_toggle;
using lumifa::commands::KNOWN_ANIM_IDS;
using lumifa::commands::prefs_get;
using lumifa::commands::presenter_screens_get;
using lumifa::commands::presenter_screens_set;
using lumifa::commands::recent_touch;
using lumifa::config::AppConfig;
using lumifa::config::ConfigStore;
using lumifa::config::load_config;
using lumifa::config::RecentAnim;
using lumifa::ipc::CommandError;
using lumifa::ipc::Json;
using lumifa::testing::CapturedLog;
using lumifa::testing::read_file;
using lumifa::testing::ScopedHome;
using lumifa::testing::TempDir;
namespace fs = std::filesystem;

namespace {

// 09:00 UTC, well inside the day, so adding 24 hours gives the next date and nothing else changes.
const auto kMarch1 = sys_days{2026y / 3 / 1} + hours(9);

// Copies the whole record out of the store, to show what it holds where prefs_get gives the page a
// shortened or filtered list.
AppConfig record(ConfigStore& store) {
  return store.with([](const AppConfig& c) { return c; });
}

// The generated list names every module folder once (its order is the registry's, by the same
// build step).
TEST(KnownAnimIds, AreTheModuleFolders) {
  std::set<std::string> folders;
  for (const auto& entry : fs::directory_iterator(fs::path(LUMIFA_MODULES_DIR))) {
    const std::string name = entry.path().filename().string();
    // Folders whose names start with an underscore are not modules; _theme, for one, is refused as
    // an id further down.
    if (entry.is_directory() && !name.starts_with("_")) folders.insert(name);
  }
  const std::set<std::string> known(KNOWN_ANIM_IDS.begin(), KNOWN_ANIM_IDS.end());
  // The set has already merged equal ids, so only the difference in size can show a duplicate; the
  // comparison of the two sets below would miss it.
  EXPECT_EQ(known.size(), KNOWN_ANIM_IDS.size()) << "an id is listed twice";
  EXPECT_EQ(known, folders);
}

TEST(AppInfo, IsTheBuildIdentity) {
  EXPECT_EQ(cmd_get_app_info(), (Json{{"name", "Lumifa"}, {"version", LUMIFA_VERSION_STRING}, {"description", "Lumifa · 材料演示动画库（本地离线）"}}));
}

// The members depend on their order: the folder comes first, then the home that points to it, then
// the path of the config file inside that home.
class Prefs : public ::testing::Test {
 protected:
  TempDir dir;
  ScopedHome home{dir.path()};
  fs::path file = home.config();
  ConfigStore store;
};

TEST_F(Prefs, StartEmptyOnAFreshInstallation) {
  // Compared as text, so the key names, their order and the empty arrays are all fixed, where a
  // null in place of an empty list would fail.
  EXPECT_EQ(prefs_get(store).dump(), R"({"favorites":[],"recents":[]})");
  EXPECT_FALSE(fs::exists(file)) << "reading saves nothing";
}

TEST_F(Prefs, FavouritesToggleInInsertionOrderAndSaveEachTime) {
  // One toggle and the list expected after it. The steps share one store, so each builds on the
  // one before: two additions at the end, then two removals that leave the list empty.
  struct Step {
    const char* id;
    std::vector<std::string> favorites;
  };
  const Step steps[] = {
      {"microscope-3d", {"microscope-3d"}},
      {"mse-origin-map", {"microscope-3d", "mse-origin-map"}},
      {"microscope-3d", {"mse-origin-map"}},
      {"mse-origin-map", {}},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(fav_toggle(store, step.id), Json(step.favorites)) << step.id;
    // Reads the file again instead of asking the store, which would give the right answer even if
    // nothing had been saved.
    EXPECT_EQ(load_config().config.favorites, step.favorites) << step.id << ": the file holds the change";
  }
  EXPECT_EQ(prefs_get(store), (Json{{"favorites", Json::array()}, {"recents", Json::array()}}));
}

TEST_F(Prefs, TheScreensSettingIsSavedAndReadBack) {
  EXPECT_FALSE(presenter_screens_get(store));
  EXPECT_TRUE(presenter_screens_set(store, true));
  EXPECT_TRUE(load_config().config.presenter_screens_swapped) << "the file holds the change";
  EXPECT_TRUE(presenter_screens_get(store));
  EXPECT_FALSE(presenter_screens_set(store, false));
  EXPECT_EQ(read_file(file), "favorites = []\nrecent = []\n") << "unset, the key is left out";
}

// The page gets known ids once each; the record keeps what the file held until a change saves it.
TEST_F(Prefs, ToggleRemovesOnlyTheFirstOfLoadedDuplicates) {
  // Of the four loaded favourites the page gets two: the unknown id is left out and the repeated
  // one is shown once. The first toggle takes out only the entry at the front, so microscope-3d
  // still shows as a favourite through its second entry, and a second toggle is needed to remove
  // it.
  ConfigStore loaded({{"microscope-3d", "not-a-module", "microscope-3d", "mse-origin-map"}, {}});
  EXPECT_EQ(prefs_get(loaded)["favorites"], Json({"microscope-3d", "mse-origin-map"}));
  EXPECT_EQ(fav_toggle(loaded, "microscope-3d"), Json({"microscope-3d", "mse-origin-map"}));
  EXPECT_EQ(record(loaded).favorites, (std::vector<std::string>{"not-a-module", "microscope-3d", "mse-origin-map"}));
  EXPECT_EQ(fav_toggle(loaded, "microscope-3d"), Json({"mse-origin-map"}));
}

TEST_F(Prefs, RecentTouchMovesToTheFrontWithTodaysUtcDate) {
  // The first touch moves mse-origin-map from the middle to the front and leaves both
  // microscope-3d entries, so the reply has three ids. The second touch takes out both of these
  // and puts one at the front, which leaves two.
  ConfigStore loaded({{}, {{"microscope-3d", "2026-01-01"}, {"mse-origin-map", "2026-02-01"}, {"microscope-3d", "2025-12-31"}}});
  EXPECT_EQ(recent_touch(loaded, "mse-origin-map", kMarch1), Json({"mse-origin-map", "microscope-3d", "microscope-3d"}));
  EXPECT_EQ(recent_touch(loaded, "microscope-3d", kMarch1 + hours(24)), Json({"microscope-3d", "mse-origin-map"}))
      << "every entry of the id goes";
  const std::vector<RecentAnim> expected = {{"microscope-3d", "2026-03-02"}, {"mse-origin-map", "2026-03-01"}};
  EXPECT_EQ(record(loaded).recent, expected);
  EXPECT_EQ(load_config().config.recent, expected);
  // 00:30 on 2 March in UTC+8 is still 1 March in UTC.
  recent_touch(loaded, "xj-enterprise-map", sys_days{2026y / 3 / 2} + minutes(30) - hours(8));
  EXPECT_EQ(record(loaded).recent.front(), (RecentAnim{"xj-enterprise-map", "2026-03-01"}));
  // The order is that of the touches, not of the dates: the first entry is dated 1 March and
  // stands before one dated 2 March.
  EXPECT_EQ(prefs_get(loaded)["recents"], Json({"xj-enterprise-map", "microscope-3d", "mse-origin-map"}));
}

TEST_F(Prefs, RecentsKeepTheTenNewest) {
  std::vector<std::string> touched;
  // Eleven touches, one more than the list keeps. The expected list is built newest first, so
  // cutting it to ten drops KNOWN_ANIM_IDS[0], the first one touched.
  for (std::size_t i = 0; i < 11; ++i) {
    recent_touch(store, KNOWN_ANIM_IDS[i], kMarch1);
    touched.insert(touched.begin(), std::string(KNOWN_ANIM_IDS[i]));
  }
  touched.resize(10);
  EXPECT_EQ(prefs_get(store)["recents"], Json(touched)) << "the first touched id is dropped";

  AppConfig twelve;  // a longer list from the file stays until the next touch; the page gets ten
  for (int i = 0; i < 12; ++i) twelve.recent.push_back({"old-" + std::to_string(i), "x"});
  ConfigStore loaded(twelve);
  // None of these ids is a known module, yet ten come back: recents are cut to length but, unlike
  // favourites, not filtered by the known ids.
  EXPECT_EQ(prefs_get(loaded)["recents"].size(), 10u);
  EXPECT_EQ(record(loaded).recent.size(), 12u);
  const Json after = recent_touch(loaded, "microscope-3d", kMarch1);
  ASSERT_EQ(after.size(), 10u);
  EXPECT_EQ(after[0], "microscope-3d");
  // The touched id takes place 0 and old-0 to old-8 fill places 1 to 9, so old-9, old-10 and
  // old-11 are dropped.
  EXPECT_EQ(after[9], "old-8");
}

TEST_F(Prefs, UnknownIdsAreRejectedAndChangeNothing) {
  // Near misses of a real id: other case, a space or newline at either end, a part of the name,
  // and 13 letters followed by a NUL. The last needs the explicit length 14, since a string built
  // from the literal alone would stop at the NUL and be the valid id.
  const std::string ids[] = {"Microscope-3D", " microscope-3d", "microscope-3d ", "", "microscope", "not-a-module",
                             std::string("microscope-3d\0", 14), "_theme", "microscope-3d\n"};
  ConfigStore loaded({{"microscope-3d"}, {{"microscope-3d", "2026-01-01"}}});
  CapturedLog log;
  for (const auto& id : ids) {
    // The unary plus turns both lambdas into plain function pointers of one type; two lambdas have
    // different types and could not share the list.
    for (const auto& command : {+[](ConfigStore& s, const std::string& i) { return fav_toggle(s, i); },
                                +[](ConfigStore& s, const std::string& i) { return recent_touch(s, i); }}) {
      try {
        command(loaded, id);
        // Reached only when the command did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "accepted \"" << id << "\"";
      } catch (const CommandError& error) {
        EXPECT_EQ(error.value, Json("unknown animation id: " + id));
      }
    }
  }
  // The loaded entry keeps its old date, so a refused touch has not changed even the date of
  // another id.
  EXPECT_EQ(record(loaded), (AppConfig{{"microscope-3d"}, {{"microscope-3d", "2026-01-01"}}}));
  EXPECT_FALSE(fs::exists(file)) << "nothing is written";
  EXPECT_EQ(log.lines(), std::vector<std::string>{}) << "nothing is logged";
}

// A change that cannot be saved is refused with the reason, as the page shows it, and the record
// keeps what the file holds: a star shown would be gone at the next start.
TEST_F(Prefs, ChangesAreRefusedWhileTheFileCannotBeWritten) {
  // A plain file at the folder's path makes creating the folder fail without relying on
  // permissions, which do not hold back every user.
  lumifa::testing::write_file(file.parent_path(), "a file where the config folder goes");
  CapturedLog log;
  // Ends before the system's own error text, which differs between platforms, so the checks below
  // compare only this beginning.
  const std::string reason = "cannot create config dir " + file.parent_path().string() + ": ";
  for (const auto& change : std::vector<std::function<Json()>>{[&] { return fav_toggle(store, "microscope-3d"); },
                                                             [&] { return recent_touch(store, "microscope-3d", kMarch1); }}) {
    try {
      change();
      ADD_FAILURE() << "a change that was not saved succeeded";
    } catch (const CommandError& error) {
      EXPECT_TRUE(error.value.get<std::string>().starts_with(reason)) << error.value;
    }
  }
  // Both lists are still empty, so a change that could not be saved is not left behind in memory
  // either.
  EXPECT_EQ(prefs_get(store), (Json{{"favorites", Json::array()}, {"recents", Json::array()}}));
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u) << "one warning per change";
  for (const auto& line : lines) EXPECT_NE(line.find("[lumifa_app_lib::app_config][WARN] " + reason), std::string::npos) << line;

  fs::remove(file.parent_path());
  // The same store is used again, which shows that a failed save does not block later ones.
  EXPECT_EQ(fav_toggle(store, "microscope-3d"), Json({"microscope-3d"})) << "saved once the folder can be made";
  EXPECT_EQ(load_config().config.favorites, std::vector<std::string>{"microscope-3d"});
}

// The commands as the page reaches them through the channel.
TEST_F(Prefs, AreRegisteredWithTheirArgumentsAndThreads) {
  lumifa::ipc::Dispatcher d("main");
  lumifa::config::LessonStore lessons;
  lumifa::app::register_commands(d, store, lessons,
                                 {[](const auto&) { return std::optional<fs::path>(); }, [](const auto&) { return std::optional<fs::path>(); }});
  // One call with its expected outcome; value is the result when ok is true and the refusal text
  // otherwise.
  struct Case {
    const char* name;
    Json args;
    bool ok;
    Json value;
    lumifa::ipc::Runs runs;
  };
  using lumifa::ipc::Runs;
  // The cases run in order on one store, so the order matters: prefs_get expects the favourite and
  // the recent entry made by the two calls before it, and presenter_screens_get the true set just
  // above it. Its extra argument shows that unknown keys are ignored. The refused calls change
  // nothing that a later case reads.
  const Case cases[] = {
      {"cmd_get_app_info", Json::object(), true, cmd_get_app_info(), Runs::main_thread},
      {"fav_toggle", {{"id", "microscope-3d"}}, true, {"microscope-3d"}, Runs::ordered},
      {"recent_touch", {{"id", "microscope-3d"}}, true, {"microscope-3d"}, Runs::ordered},
      {"prefs_get", {{"unused", 1}}, true, {{"favorites", {"microscope-3d"}}, {"recents", {"microscope-3d"}}}, Runs::ordered},
      {"fav_toggle", {{"id", 5}}, false, "invalid args `id` for command `fav_toggle`: invalid type: integer `5`, expected a string",
       Runs::ordered},
      {"recent_touch", Json::object(), false,
       "invalid args `id` for command `recent_touch`: command recent_touch missing required key id", Runs::ordered},
      {"fav_toggle", {{"id", "nope"}}, false, "unknown animation id: nope", Runs::ordered},
      {"presenter_screens_set", {{"swapped", true}}, true, true, Runs::ordered},
      {"presenter_screens_get", Json::object(), true, true, Runs::ordered},
      {"presenter_screens_set", {{"swapped", "yes"}}, false,
       "invalid args `swapped` for command `presenter_screens_set`: invalid type: string \"yes\", expected a boolean", Runs::ordered},
      {"export_png", {{"name", "a.png"}, {"data", Json::binary({})}}, true, "", Runs::worker},
      {"export_png", {{"data", Json::binary({})}}, false, "invalid args `name` for command `export_png`: command export_png missing required key name",
       Runs::worker},
      {"export_png", {{"name", "a.png"}, {"data", true}}, false,
       "invalid args `data` for command `export_png`: invalid type: boolean `true`, expected bytes", Runs::worker},
      {"export_png", {{"name", "a.png"}, {"data", "iVBORw0KGgo="}}, false,
       "invalid args `data` for command `export_png`: invalid type: string \"iVBORw0KGgo=\", expected bytes", Runs::worker},
  };
  for (const auto& c : cases) {
    lumifa::ipc::Outcome refusal;
    const auto* command = d.lookup("main", c.name, refusal);
    ASSERT_NE(command, nullptr) << c.name;
    EXPECT_EQ(command->runs, c.runs) << c.name;
    // Needed before each run: export_png comes four times in the table, and its next admission
    // succeeds only because the run before it gave the slot back, also when its arguments were
    // refused.
    ASSERT_TRUE(lumifa::ipc::Dispatcher::admit(*command).ok) << c.name;
    const auto outcome = lumifa::ipc::Dispatcher::run(*command, c.name, c.args);
    EXPECT_EQ(outcome.ok, c.ok) << c.name << " " << c.args.dump();
    EXPECT_EQ(outcome.value, c.value) << c.name << " " << c.args.dump();
  }
}

// An export admitted while another is under way (its dialog open) is refused at once; once the
// first has ended, the next is admitted again, whether the first succeeded or failed.
TEST_F(Prefs, AdmitsOneExportAtATime) {
  lumifa::ipc::Dispatcher d("main");
  lumifa::config::LessonStore lessons;
  lumifa::app::register_commands(d, store, lessons,
                                 {[](const auto&) { return std::optional<fs::path>(); }, [](const auto&) { return std::optional<fs::path>(); }});
  lumifa::ipc::Outcome refusal;
  const auto* command = d.lookup("main", "export_png", refusal);
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(lumifa::ipc::Dispatcher::admit(*command).ok);
  // The first admission has not been run yet, so it still holds the slot, and the second is
  // refused without any dialog having opened.
  const auto busy = lumifa::ipc::Dispatcher::admit(*command);
  EXPECT_FALSE(busy.ok);
  EXPECT_EQ(busy.value, lumifa::commands::kExportBusy);
  // The data is a text where bytes are expected, so this run fails on its arguments, and the slot
  // must come back even so.
  EXPECT_FALSE(lumifa::ipc::Dispatcher::run(*command, "export_png", {{"name", "a.png"}, {"data", "!"}}).ok);
  ASSERT_TRUE(lumifa::ipc::Dispatcher::admit(*command).ok) << "a failed export gives the slot back";
  EXPECT_EQ(lumifa::ipc::Dispatcher::run(*command, "export_png", {{"name", "a.png"}, {"data", lumifa::ipc::Json::binary({})}}).value, "");
  EXPECT_TRUE(lumifa::ipc::Dispatcher::admit(*command).ok) << "a cancelled export gives the slot back";
}

}  // namespace
