/*
 * Decides what follows a failure of the engine's processes and asks the user where a decision is
 * theirs. on_process_failed maps the failure kind to the hooks, and CrashHistory tells it whether
 * a render crash earns another timed reload or a question. Both questions share one task dialog
 * with a first choice and a quit button.
 */
#include "shell/win/win_recovery.hpp"

#include <commctrl.h>

#include <string>

#include "shell/win/com.hpp"

namespace lumifa::shell::win {

std::optional<std::chrono::milliseconds> CrashHistory::crashed(Clock::time_point now) {
  // The new crash goes in before old ones are dropped. Its own age is zero, so the list is never
  // empty below and the shift count cannot be negative.
  crashes_.push_back(now);
  while (!crashes_.empty() && now - crashes_.front() > kCrashWindow) crashes_.pop_front();
  if (static_cast<int>(crashes_.size()) >= kMaxCrashes) return std::nullopt;
  // The pause doubles with each remembered crash: one gives 250 ms x 1, two give 250 ms x 2 = 500
  // ms, and the third within the window reaches kMaxCrashes and gives none.
  return std::chrono::milliseconds(250) * (1 << (crashes_.size() - 1));
}

HRESULT on_process_failed(ICoreWebView2ProcessFailedEventArgs* args, CrashHistory& history, const RecoveryHooks& hooks,
                          CrashHistory::Clock::time_point now) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (HRESULT result = args->get_ProcessFailedKind(&kind); FAILED(result)) return result;
  switch (kind) {
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
    // A crashed frame process counts in the same history as the page's own.
    case COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED:
      if (auto pause = history.crashed(now)) {
        hooks.log("the web process crashed; reloading the page");
        hooks.reload_later(*pause);
      } else {
        hooks.log("the page crashed " + std::to_string(CrashHistory::kMaxCrashes) +
                  " times within a minute; asking before reloading it");
        hooks.ask_crashed();
      }
      return S_OK;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
      hooks.log("the page does not answer; asking whether to quit");
      hooks.ask_hung();
      return S_OK;
    case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
      hooks.log("the web engine's browser process ended");
      hooks.engine_lost();
      return S_OK;
    default:
      hooks.log("a helper process of the web engine failed (kind " + std::to_string(static_cast<int>(kind)) +
                "); the engine restarts it");
      return S_OK;
  }
}

namespace {

constexpr int kFirst = 100, kQuit = 101;

bool ask(HWND owner, const wchar_t* title, const wchar_t* detail, const wchar_t* first) {
  const TASKDIALOG_BUTTON buttons[] = {{kFirst, first}, {kQuit, L"退出"}};
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.pszWindowTitle = L"Lumifa";
  config.pszMainIcon = TD_WARNING_ICON;
  config.pszMainInstruction = title;
  config.pszContent = detail;
  config.cButtons = 2;
  config.pButtons = buttons;
  config.nDefaultButton = kFirst;
  int pressed = kFirst;
  // A dialog that cannot be shown counts as the first choice, so the program does not quit without
  // the user having said so.
  if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return true;
  return pressed != kQuit;
}

}  // namespace

bool ask_reload_after_crashes(HWND owner) {
  return ask(owner, L"页面多次崩溃", L"页面在一分钟内多次崩溃。可以重新加载页面，或退出 Lumifa。", L"重新加载");
}

bool ask_wait_for_hung_page(HWND owner) {
  return ask(owner, L"页面无响应", L"页面已停止响应。可以退出 Lumifa，或等待页面恢复。", L"等待");
}

}  // namespace lumifa::shell::win
