// The shell's failure handling (the engine's processes, a missing or damaged loader) and the
// frameless window's geometry.
#include <gtest/gtest.h>

#include <fstream>

#include "fakes_support.hpp"
#include "shell/win/win_frame.hpp"
#include "shell/win/win_recovery.hpp"
#include "shell/win/win_runtime.hpp"

namespace {

using namespace lumifa::fakes;
using lumifa::shell::win::CrashHistory;
using namespace std::chrono_literals;

// Overrides only the kind, the one thing these tests vary; any other getter stays with the base
// fake.
class FailedArgs : public FakeICoreWebView2ProcessFailedEventArgs {
 public:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
    *out = kind;
    return S_OK;
  }
};

// Writes each hook call down as a short word, so a test can compare the whole sequence, order
// included, with one vector. The hooks capture `this`, so the object must stay in place while they
// are in use.
struct Calls {
  std::vector<std::string> seen;
  lumifa::shell::win::RecoveryHooks hooks() {
    // The hooks are matched by position, and the last three share a signature: swapping two of
    // them would still compile and only record the wrong word. The log text is dropped, so its
    // wording is free.
    return {
        [this](std::string_view) { seen.emplace_back("log"); },
        [this](std::chrono::milliseconds pause) { seen.push_back("reload " + std::to_string(pause.count())); },
        [this] { seen.emplace_back("ask crashed"); },
        [this] { seen.emplace_back("ask hung"); },
        [this] { seen.emplace_back("engine lost"); },
    };
  }
};

TEST(ProcessFailures, EachKindGetsItsAnswer) {
  struct Case {
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
    std::vector<std::string> seen;
  } cases[] = {
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED, {"log", "reload 250"}},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED, {"log", "reload 250"}},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE, {"log", "ask hung"}},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED, {"log", "engine lost"}},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED, {"log"}},
      {COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED, {"log"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    FailedArgs args;
    args.kind = c.kind;
    // A new history for each kind keeps a crash a first crash, hence the 250 ms pause in both rows
    // that reload.
    CrashHistory history;
    Calls calls;
    EXPECT_EQ(lumifa::shell::win::on_process_failed(&args, history, calls.hooks()), S_OK);
    EXPECT_EQ(calls.seen, c.seen);
  }
}

TEST(ProcessFailures, ReloadsWithGrowingPausesThenAsksAndForgetsOldCrashes) {
  FailedArgs args;
  args.kind = COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
  CrashHistory history;
  Calls calls;
  const auto start = CrashHistory::Clock::now();
  // The time is passed in, so no test has to sleep. The hooks are rebuilt for each call; the count
  // of crashes lives in `history` alone.
  for (auto at : {0s, 10s, 20s}) lumifa::shell::win::on_process_failed(&args, history, calls.hooks(), start + at);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"log", "reload 250", "log", "reload 500", "log", "ask crashed"}));
  calls.seen.clear();
  // Only the last minute counts: at 75 s the crashes at 0 s and 10 s are forgotten, 20 s is not.
  lumifa::shell::win::on_process_failed(&args, history, calls.hooks(), start + 75s);
  // The crash at 20 s and this one make two within the minute, so the pause is the second one, 500
  // ms. The crash that led to the question was therefore remembered too.
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"log", "reload 500"}));
  // Without this the crashes at 20 s and 75 s would still count at 76 s, and the third would ask
  // instead of reloading after 250 ms.
  history.forget();
  calls.seen.clear();
  lumifa::shell::win::on_process_failed(&args, history, calls.hooks(), start + 76s);
  EXPECT_EQ(calls.seen, (std::vector<std::string>{"log", "reload 250"}));
}

TEST(WebViewLoader, AMissingOrDamagedLoaderIsReportedAsAMissingRuntime) {
  // A space and non-ASCII letters in the folder name make the loader's path handling part of the
  // test.
  const auto folder = std::filesystem::temp_directory_path() / L"lumifa 加载器";
  std::filesystem::create_directories(folder);
  const auto damaged = folder / L"WebView2Loader.dll";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // loader opens it.
  std::ofstream(damaged, std::ios::binary) << "MZ this is no DLL";
  for (const auto& path : {folder / L"missing.dll", damaged}) {
    SCOPED_TRACE(path.string());
    EXPECT_THROW(lumifa::shell::win::Loader{path}, lumifa::shell::win::RuntimeMissing);
  }
  std::filesystem::remove_all(folder);
  EXPECT_NE(lumifa::shell::win::missing_runtime_text().find(L"需要 Microsoft Edge WebView2 运行时"),
            std::wstring::npos);
}

TEST(WindowFrame, EdgesResizeOnlyWhileTheWindowIsResizable) {
  // A RECT's right and bottom lie just outside it, so the last pixels are 899 and 699. With an
  // edge of 5 the left border covers x 100 to 104 and the right one 895 to 899; 105 and 894 are
  // already client area.
  const RECT window{100, 100, 900, 700};
  struct Case {
    POINT at;
    LRESULT expected;
  } cases[] = {
      {{100, 100}, HTTOPLEFT}, {{899, 100}, HTTOPRIGHT}, {{100, 699}, HTBOTTOMLEFT}, {{899, 699}, HTBOTTOMRIGHT},
      {{500, 102}, HTTOP},     {{500, 697}, HTBOTTOM},   {{103, 400}, HTLEFT},       {{896, 400}, HTRIGHT},
      {{105, 400}, HTCLIENT},  {{500, 105}, HTCLIENT},   {{894, 694}, HTCLIENT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(lumifa::shell::win::hit_test(window, c.at, 5, true), c.expected);
    EXPECT_EQ(lumifa::shell::win::hit_test(window, c.at, 5, false), HTCLIENT);
  }
}

TEST(WindowFrame, TheViewLeavesTheResizeEdgesFreeUnlessMaximized) {
  // Each side gives up 5 pixels, 800 - 5 = 795 and 600 - 5 = 595, so the mouse reaches the window
  // itself there instead of the view.
  const RECT inset = lumifa::shell::win::view_bounds(800, 600, 5, true);
  EXPECT_EQ((std::vector<LONG>{inset.left, inset.top, inset.right, inset.bottom}), (std::vector<LONG>{5, 5, 795, 595}));
  const RECT full = lumifa::shell::win::view_bounds(800, 600, 5, false);
  EXPECT_EQ((std::vector<LONG>{full.left, full.top, full.right, full.bottom}), (std::vector<LONG>{0, 0, 800, 600}));
  // 5 * 144 / 96 is 7.5, which must round up to 8; cutting it off would give 7.
  EXPECT_EQ(lumifa::shell::win::scaled(5, 144), 8);  // 150 %
  EXPECT_EQ(lumifa::shell::win::scaled(800, 192), 1600);
}

}  // namespace
