// One native dialog at a time, whichever command opens it, and the refusal at admission (before
// a worker is taken) with the text of the job that holds the dialog.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "commands/capture_cmd.hpp"
#include "commands/export_cmd.hpp"
#include "commands/lessons_cmd.hpp"
#include "app/register_commands.hpp"
#include "support.hpp"

using lumifa::ipc::Dispatcher;
using lumifa::ipc::Json;
using lumifa::ipc::Outcome;
namespace fs = std::filesystem;

namespace {

const Json kRect = {{"x", 0}, {"y", 0}, {"width", 3}, {"height", 2}};
// The first bytes of a 3 × 2 PNG.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02", 24);

// Takes args by value, so kRect stays unchanged for the next capture, and returns the result so
// that calls can nest to add several keys.
Json with(Json args, const char* key, Json value) {
  args[key] = std::move(value);
  return args;
}

// Registers the ordinary commands and the capture command on one Dispatcher and hands both the
// same one_at_a_time of dialogs; without that a capture and an export could not refuse each other.
// The pickers return no path, as a cancelled dialog does.
class OneDialogAtATime : public ::testing::Test {
 protected:
  OneDialogAtATime() {
    lumifa::app::Dialogs dialogs{[](const auto&) { return std::optional<fs::path>(); },
                                 [](const auto&) { return std::optional<fs::path>(); }};
    lumifa::app::register_commands(d, prefs, lessons, dialogs);
    lumifa::app::register_capture_command(
        d,
        {[](const auto&) { return lumifa::shell::Snapshot{kPng, 1400, 900}; },
         [this](const auto&) {
           // The hook is empty unless a test sets it, and calling an empty std::function would
           // throw.
           if (on_capture_dialog) on_capture_dialog();
           return std::optional<fs::path>();
         },
         [](const std::string&) {}},
        dialogs.one_at_a_time);
  }

  // Admits a command as the shell does before queueing it.
  Outcome admit(const char* name) {
    Outcome refusal;
    const auto* command = d.lookup("main", name, refusal);
    return command ? Dispatcher::admit(*command) : refusal;
  }
  // Expects a registered name that was admitted just before; the run ends the job and gives back
  // what the admission took.
  Outcome run(const char* name, const Json& args) {
    Outcome refusal;
    return Dispatcher::run(*d.lookup("main", name, refusal), name, args);
  }

  lumifa::testing::TempDir home;
  // Built from home's path, so it must be declared after home; members are destroyed in reverse
  // order, so it also ends before the folder does.
  lumifa::testing::ScopedHome scope{home.path()};
  Dispatcher d{"main"};
  lumifa::config::ConfigStore prefs;
  lumifa::config::LessonStore lessons;
  std::function<void()> on_capture_dialog;
};

struct Opener {
  const char* name;
  Json args;
  const char* busy;
};
const Opener kOpeners[] = {
    {"export_png", {{"name", "a.png"}, {"data", Json::binary({0x89, 0x50, 0x4E, 0x47})}}, lumifa::commands::kExportBusy},
    {"lesson_export", {{"lesson", {{"name", "课"}, {"modules", Json::array()}}}}, lumifa::commands::kLessonExportBusy},
    {"lesson_import", Json::object(), lumifa::commands::kLessonImportBusy},
};

TEST_F(OneDialogAtATime, RefusesEveryOtherDialogWithTheHoldersTextUntilItsJobEnds) {
  for (const Opener& holder : kOpeners) {
    ASSERT_TRUE(admit(holder.name).ok) << holder.name;
    // The holder is among the askers, so a second dialog of the same command is refused too: three
    // holders times three askers make nine refusals.
    for (const Opener& other : kOpeners) {
      const Outcome refused = admit(other.name);
      EXPECT_FALSE(refused.ok) << holder.name << " holds, " << other.name << " asks";
      EXPECT_EQ(refused.value, holder.busy) << holder.name << " holds, " << other.name << " asks";
    }
    // A capture is admitted (it has a slot of its own); its save is refused, its copy runs.
    ASSERT_TRUE(admit("capture_stage").ok);
    EXPECT_EQ(run("capture_stage", with(with(kRect, "copy", false), "name", "a")).value, holder.busy) << holder.name;
    ASSERT_TRUE(admit("capture_stage").ok) << "the refused save gave the capture slot back";
    EXPECT_TRUE(run("capture_stage", with(kRect, "copy", true)).ok);

    EXPECT_TRUE(run(holder.name, holder.args).ok) << holder.name << ": its dialog was cancelled";
    // Each admission must be followed by its run, or the opener after it would find the slot still
    // taken.
    for (const Opener& other : kOpeners) {
      ASSERT_TRUE(admit(other.name).ok) << other.name << " after " << holder.name << " ended";
      EXPECT_TRUE(run(other.name, other.args).ok) << other.name;
    }
  }
}

TEST_F(OneDialogAtATime, ACapturesSaveDialogHoldsTheSlotToo) {
  std::promise<void> dialog_open, close_dialog;
  on_capture_dialog = [&] {
    dialog_open.set_value();
    close_dialog.get_future().wait();
  };
  ASSERT_TRUE(admit("capture_stage").ok);
  std::thread saving([&] { EXPECT_EQ(run("capture_stage", with(with(kRect, "copy", false), "name", "a")).value, Json("")); });
  // Without this wait the admissions below could come before the thread has opened its dialog, and
  // the expected refusals would depend on timing.
  dialog_open.get_future().wait();
  for (const Opener& other : kOpeners) EXPECT_EQ(admit(other.name).value, lumifa::commands::kCaptureBusy) << other.name;
  EXPECT_EQ(admit("capture_stage").value, lumifa::commands::kCaptureBusy) << "one capture at a time";
  close_dialog.set_value();
  // Joined before the export is admitted, because the slot is free only when the capture's run has
  // ended, which setting close_dialog does not yet mean.
  saving.join();
  ASSERT_TRUE(admit("export_png").ok);
  EXPECT_TRUE(run("export_png", kOpeners[0].args).ok);
}

}  // namespace
