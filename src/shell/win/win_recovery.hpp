// Keeps the window in the user's hands when its page goes wrong: a render process that ended is
// followed by a reload after a growing pause, and after several in a minute the user is asked;
// a page that stops answering (or does not answer a close request) lets the user quit.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "shell/win/webview2.hpp"

namespace lumifa::shell::win {

/// How often a render process may end before the user is asked, and the pauses before reloads.
class CrashHistory {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxCrashes = 3;
  static constexpr std::chrono::seconds kCrashWindow{60};

  /// Records a crash at `now`: the pause before reloading (0.25 s, 0.5 s, …), or none when
  /// kMaxCrashes fell within kCrashWindow and the user is to be asked.
  std::optional<std::chrono::milliseconds> crashed(Clock::time_point now);
  void forget() { crashes_.clear(); }

 private:
  std::deque<Clock::time_point> crashes_;
};

/// What the shell does for a failure of the engine's processes.
struct RecoveryHooks {
  std::function<void(std::string_view message)> log;
  std::function<void(std::chrono::milliseconds pause)> reload_later;
  std::function<void()> ask_crashed;  // "页面多次崩溃": 重新加载 / 退出
  std::function<void()> ask_hung;     // "页面无响应": 退出 / 等待
  std::function<void()> engine_lost;  // the browser process is gone with the view
};

/// Handles the view's ProcessFailed event by its kind; other processes' failures (GPU, utility)
/// the engine restarts itself: they are only logged.
HRESULT on_process_failed(ICoreWebView2ProcessFailedEventArgs* args, CrashHistory& history, const RecoveryHooks& hooks,
                          CrashHistory::Clock::time_point now = CrashHistory::Clock::now());

/// The questions, as the other shell asks them; each returns true for the first choice.
bool ask_reload_after_crashes(HWND owner);  // 重新加载 (true) / 退出
bool ask_wait_for_hung_page(HWND owner);    // 等待 (true) / 退出

}  // namespace lumifa::shell::win
