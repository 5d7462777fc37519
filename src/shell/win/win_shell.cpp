// The window shell on Win32 + WebView2: one frameless window holding one WebView2 controller,
// all on the one apartment-threaded UI thread. Workers reach that thread through a message-only
// window; the rules (commands, navigation, window operations) are the portable core's.
// windows.h first: the other system headers build on its definitions.
#include <windows.h>

#include <shellapi.h>
#include <windowsx.h>

#include <exception>
#include <future>
#include <mutex>
#include <queue>
#include <stdexcept>
#include <thread>

#include "platform/win.hpp"
#include "shell/command_channel.hpp"
#include "shell/navigation.hpp"
#include "shell/page_scripts.hpp"
#include "shell/shell.hpp"
#include "shell/win/com.hpp"
#include "shell/win/win_bridge.hpp"
#include "shell/win/win_content.hpp"
#include "shell/win/win_dialogs.hpp"
#include "shell/win/win_downloads.hpp"
#include "shell/win/win_environment.hpp"
#include "shell/win/win_frame.hpp"
#include "shell/win/win_images.hpp"
#include "shell/win/win_navigation.hpp"
#include "shell/win/win_plain_view.hpp"
#include "shell/win/win_recovery.hpp"
#include "shell/win/win_runtime.hpp"
#include "shell/win/win_settings.hpp"
#include "shell/window_operations.hpp"

namespace lumifa::shell {
namespace win {
namespace {

using ipc::Json;

constexpr unsigned kWorkers = 2;
constexpr UINT kRunQueued = WM_APP + 1;
// Timer ids of the main window; WM_TIMER carries them in wparam and handle() tells them apart by
// it.
constexpr UINT_PTR kReloadTimer = 1, kAnswerTimer = 2;
constexpr UINT kAnswerMs = 3000;
constexpr const wchar_t* kWindowClass = L"Lumifa.Main";
constexpr const char* kLogDomain = "lumifa_app_lib::shell";

// Functions posted from any thread, run on the UI thread by a message-only window.
class MainThreadQueue {
 public:
  MainThreadQueue() {
    window_ =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The object pointer is stored before the window procedure is replaced, so procedure() finds
    // it from its first kRunQueued message on.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainThreadQueue::procedure));
  }
  ~MainThreadQueue() { DestroyWindow(window_); }

  // Can be called from any thread and returns without waiting for the task. One message is posted
  // for each task, and tasks run in the order they were queued.
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push(std::move(task));
    }
    PostMessageW(window_, kRunQueued, 0, 0);
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != kRunQueued) return DefWindowProcW(window, message, wparam, lparam);
    auto* self = reinterpret_cast<MainThreadQueue*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    std::function<void()> task;
    {
      // The lock covers only taking the task out. The task runs after it is released, because it
      // may post again or open a modal dialog whose message loop enters this procedure anew;
      // holding the mutex would deadlock there.
      std::lock_guard lock(self->mutex_);
      if (self->tasks_.empty()) return 0;
      task = std::move(self->tasks_.front());
      self->tasks_.pop();
    }
    task();
    return 0;
  }

  HWND window_ = nullptr;
  std::mutex mutex_;
  std::queue<std::function<void()>> tasks_;
};

// Holds COM open on the constructing thread. A failed start throws, so the destructor does not run
// and CoUninitialize stays paired with a successful CoInitializeEx; S_FALSE, for a thread already
// initialised, passes and needs the pairing too.
class ComApartment {
 public:
  ComApartment() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
      throw std::runtime_error("cannot start COM on the UI thread");
  }
  ~ComApartment() { CoUninitialize(); }
};

std::wstring read_target_version() { return to_wide(LUMIFA_WEBVIEW2_TARGET_VERSION); }

// Requests from the page pass through channel_, and whatever touches the window or the view is
// brought to the UI thread through queue_. window_, view_ and controller_ become null when their
// object goes, so a queued task or late callback has to test them when it runs, not when it is
// created.
class WinShell final : public Shell, private WindowControl {
 public:
  explicit WinShell(AppDescription app);
  ~WinShell() override;

  int run() override;
  void show_window(std::string_view label) override;
  void emit(std::string_view event, const Json& payload) override;
  std::optional<std::filesystem::path> save_dialog(const SaveDialogRequest& request) override {
    // The request can be captured by reference because the caller blocks until the task has
    // finished with it. Once closing_ is set, no new dialog opens and the answer is the same as
    // for a request without a chosen file.
    return on_ui_and_wait<std::optional<std::filesystem::path>>(
        [this, &request] { return closing_ ? std::nullopt : show_save_dialog(window_, request, dialogs_); });
  }
  std::optional<std::filesystem::path> open_dialog(const OpenDialogRequest& request) override {
    return on_ui_and_wait<std::optional<std::filesystem::path>>(
        [this, &request] { return closing_ ? std::nullopt : show_open_dialog(window_, request, dialogs_); });
  }
  Snapshot snapshot_png(const CssRect& rect) override;
  void copy_png_to_clipboard(const std::string& png) override {
    if (!is_png(png)) throw std::runtime_error("the picture is not a PNG");
    // The bool is only a placeholder: set_value(task()) needs a value to pass on. An exception
    // thrown by the copy reaches the caller through the future.
    on_ui_and_wait<bool>([this, &png] {
      // The namespace qualifier picks the free function; the bare name would find this member.
      win::copy_png_to_clipboard(window_, png);
      return true;
    });
  }
  // The handout's layout is drawn with cairo and Pango, which the Windows build does not have.
  std::string handout_pdf(const Handout&) override { throw std::runtime_error("此版本的 Windows 程序还不能导出讲义"); }

 private:
  // WindowControl, on the UI thread while the window exists.
  void minimize() override { ShowWindow(window_, SW_MINIMIZE); }
  void toggle_maximize() override { ShowWindow(window_, IsZoomed(window_) ? SW_RESTORE : SW_MAXIMIZE); }
  bool is_maximized() override { return IsZoomed(window_) != FALSE; }
  // Reads the style from the window itself, so there is no separate flag that could get out of
  // step with it.
  bool is_always_on_top() override { return (GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
  void set_always_on_top(bool above) override {
    // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
    // stacking order changes.
    SetWindowPos(window_, above ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    emit("shell://always-on-top-changed", Json{{"value", above}});
  }
  void set_focus() override {
    SetForegroundWindow(window_);
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
  void start_dragging() override {
    // A press already released (a quick click) must not start a move that then follows the
    // pointer; the move starts after this command's reply, not inside the view's callback.
    if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return;
    queue_.post([this] {
      if (!window_) return;
      // The capture is given up first, so that the system's own move loop can take the mouse.
      ReleaseCapture();
      POINT at{};
      GetCursorPos(&at);
      // A press on HTCAPTION makes the system move the window as if a title bar had been grabbed.
      // The frameless window has none of its own, and the call returns only when the move is over.
      SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
    });
  }
  void destroy() override {
    // Queued, so the window does not disappear inside the command that asked for it. The check in
    // the task makes a second request harmless, since WM_DESTROY has cleared window_ by then.
    queue_.post([this] {
      if (window_) DestroyWindow(window_);
    });
  }

  // Runs `task` on the UI thread and blocks the caller until it has a result or an exception. It
  // must not be called on the UI thread itself: the wait would stop the message loop that has to
  // run the task.
  template <class Result>
  Result on_ui_and_wait(std::function<Result()> task) {
    // Shared, because a std::function needs a copyable closure and a promise can only be moved.
    auto promise = std::make_shared<std::promise<Result>>();
    auto result = promise->get_future();
    queue_.post([task = std::move(task), promise] {
      try {
        promise->set_value(task());
      } catch (...) {
        // Carries the exception to the waiting thread, where result.get() throws it again; without
        // this it would escape into the window procedure.
        promise->set_exception(std::current_exception());
      }
    });
    return result.get();
  }

  void log(int severity, std::string_view message) {
    if (app_.on_platform_log) app_.on_platform_log(severity, kLogDomain, message);
  }
  void tell_missing_runtime(std::string_view why);
  // The engine cannot be had (or keeps ending): the user is told, and the window closes.
  void fail(std::string_view what, HRESULT result);
  void start_engine();
  void on_controller(ICoreWebView2Environment* environment, ICoreWebView2Controller* controller);
  void wire_view();
  void layout();
  /// Follows the page's full-screen element: the window covers its monitor while there is one.
  void set_full_screen(bool full);
  void on_close();
  // A maximized or full-screen window has no edges to drag; layout() and the hit test both ask
  // here, so they agree.
  bool resizable() const { return !IsZoomed(window_) && !full_screen_.active(); }
  std::string home() const { return std::string(kOrigin) + "/" + app_.window.document; }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

  AppDescription app_;
  // Members are destroyed in reverse order, so COM stays initialised until the COM pointers
  // declared below are released, and queue_ outlives channel_, which posts into it.
  ComApartment apartment_;
  MainThreadQueue queue_;
  std::unique_ptr<Loader> loader_;    // set once the constructor has checked it
  std::unique_ptr<PlainView> plain_;  // the window tests' stand-in for the web view
  CommandChannel channel_;
  HWND window_ = nullptr;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> view_;
  DialogState dialogs_;
  PageDataDownloads page_data_{[this](const std::wstring& script) {
    // Run from the queue and not at once, so the script starts after the navigation event that
    // asked for it has returned; by then the view may be gone.
    queue_.post([this, script] {
      if (view_) view_->ExecuteScript(script.c_str(), nullptr);
    });
  }};
  FullScreen full_screen_;
  // Crashes of the page and losses of the browser process are counted apart, so that one kind does
  // not use up the other's attempts.
  CrashHistory crashes_, engine_losses_;
  // closing_ is set only by the destructor and turns new dialogs away. answered_ is false only
  // while on_close() waits for the page to react to its probe script.
  bool shown_ = false, closing_ = false, answered_ = true;
  int exit_status_ = 0;
};

// Runs in the constructor's initialiser list, so that channel_ never gets a reference through a
// null dispatcher. It reads app_, which therefore has to be declared, and so initialised, before
// channel_.
ipc::Dispatcher& dispatcher_of(const AppDescription& app) {
  if (!app.content || !app.dispatcher) throw std::runtime_error("the application has no content or commands");
  return *app.dispatcher;
}

// Checks the runtime, creates the hidden window and then starts either the engine or the plain
// view. The engine starts asynchronously, so the constructor returns before there is a view.
WinShell::WinShell(AppDescription app)
    : app_(std::move(app)),
      channel_(
          dispatcher_of(app_), app_.window.label, [this](std::function<void()> task) { queue_.post(std::move(task)); },
          kWorkers, [this](std::string_view message) { log(2, message); }) {
  const bool plain = plain_view_requested();
  if (!plain) {
    // Checked before any window exists, so the dialog has no owner here. The exception is passed
    // on, and the caller of create_shell gets no shell.
    try {
      loader_ = std::make_unique<Loader>(loader_path());
      // This is also the test for an installed runtime: runtime_version() throws when there is
      // none.
      log(3, "WebView2 runtime " + loader_->runtime_version());
    } catch (const RuntimeMissing& missing) {
      tell_missing_runtime(missing.what());
      throw;
    }
  }

  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.style = CS_HREDRAW | CS_VREDRAW;
  type.lpfnWndProc = &WinShell::procedure;
  type.hInstance = GetModuleHandleW(nullptr);
  type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  type.lpszClassName = kWindowClass;
  RegisterClassExW(&type);

  // Centred on the primary monitor's work area at its DPI; hidden until the page has loaded.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const UINT dpi = GetDpiForSystem();
  // Capped to the work area, so a large window still fits a small screen. Centring then halves
  // what is left: 1920 pixels of work area and a width of 1200 leave 360 on each side.
  const int width = std::min<int>(scaled(app_.window.width, dpi), work.right - work.left);
  const int height = std::min<int>(scaled(app_.window.height, dpi), work.bottom - work.top);
  // `this` travels as the creation parameter, and procedure() takes it from WM_NCCREATE. Messages
  // sent before this call returns, such as the first WM_SIZE, already reach handle(), where
  // layout() does nothing for lack of a view.
  window_ = CreateWindowExW(0, kWindowClass, to_wide(app_.window.title).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            work.left + (work.right - work.left - width) / 2,
                            work.top + (work.bottom - work.top - height) / 2, width, height, nullptr, nullptr,
                            type.hInstance, this);
  if (!window_) throw std::runtime_error("cannot create the main window");
  // The function is asked for the control each time and gives null once the window is gone, so a
  // late command does not work on a dead handle.
  register_window_operations(*app_.dispatcher, [this]() -> WindowControl* { return window_ ? this : nullptr; });
  if (!plain) {
    start_engine();
    return;
  }
  log(2,
      "test switch LUMIFA_TEST_PLAIN_VIEW: a plain window instead of the web view, commands from the standard input");
  plain_ = std::make_unique<PlainView>(
      window_, [this](std::function<void()> task) { queue_.post(std::move(task)); },
      [this](ipc::Request request, std::function<void(std::string)> reply) {
        channel_.handle(std::move(request), std::move(reply));
      },
      [this](bool full) { set_full_screen(full); });
  // Has to come after plain_ is set: layout() returns early while there is neither a controller
  // nor a plain view.
  layout();
  // Queued so that the callback gets a fully constructed shell, once messages are being
  // dispatched. It plays the part that NavigationCompleted has for the real view.
  queue_.post([this] {
    if (app_.on_page_loaded) app_.on_page_loaded(*this, app_.window.label);
  });
}

WinShell::~WinShell() {
  // Work under way (an export being written) ends before the process does: an open dialog is
  // cancelled, and the UI thread keeps serving the workers until none is left.
  closing_ = true;
  // The dialog's modal loop sits on this thread, and a worker may be waiting for its result;
  // closing it lets both go on.
  if (dialogs_.open) dialogs_.open->Close(HRESULT_FROM_WIN32(ERROR_CANCELLED));
  // The callback does one step of message handling at a time. A worker may be blocked in
  // on_ui_and_wait() or snapshot_png(), and simply waiting for it here would deadlock. The short
  // sleep keeps the loop from spinning while nothing is queued.
  channel_.close([] {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    } else {
      Sleep(5);
    }
  });
  // The view is closed before its parent window is destroyed, and the references are dropped while
  // the loader and COM are still there.
  if (controller_) controller_->Close();
  view_ = {};
  controller_ = {};
  environment_ = {};
  // Sends WM_DESTROY to handle() before returning, so on_windows_gone still runs while the members
  // are alive.
  if (window_) DestroyWindow(window_);
}

void WinShell::tell_missing_runtime(std::string_view why) {
  // The log says what the user was told, for whoever reads it later.
  log(1, std::string(why) + "; the user is told: " + platform::to_utf8(missing_runtime_text()));
  // window_ is null when the constructor reports a missing runtime; the dialog then has no owner.
  show_missing_runtime(window_);
}

void WinShell::fail(std::string_view what, HRESULT result) {
  // The code is written as an unsigned decimal: E_FAIL, 0x80004005, appears as 2147500037.
  tell_missing_runtime(std::string(what) + " (HRESULT " + std::to_string(static_cast<unsigned long>(result)) + ")");
  // Set before the window is destroyed, because WM_DESTROY passes the status to PostQuitMessage
  // and run() returns it.
  exit_status_ = 1;
  if (window_) DestroyWindow(window_);
}

// Creates the environment, then the controller, each reported through a callback on the UI thread,
// and ends in on_controller(). It also runs again after the browser process has been lost, so it
// must not rely on being called once.
void WinShell::start_engine() {
  const auto data = user_data_dir(app_.identifier) / L"webdata";
  const HRESULT started = loader_->create_environment(
      data, environment_options(read_target_version()).get(),
      handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
          IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
          [this](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
            // The user may have closed the window while the engine was starting. There is then
            // nothing to attach a view to and nobody to tell, so the failure is dropped quietly.
            if (FAILED(result) || !environment || !window_) {
              if (window_) fail("the WebView2 environment cannot be created", result);
              return S_OK;
            }
            // The argument is lent for this call only; the copy captured below keeps the
            // environment for the second callback.
            ComPtr<ICoreWebView2Environment> keep(environment);
            return environment->CreateCoreWebView2Controller(
                window_,
                handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>(
                    IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                    [this, keep](HRESULT created, ICoreWebView2Controller* controller) -> HRESULT {
                      if (FAILED(created) || !controller) {
                        if (window_) fail("the WebView2 view cannot be created", created);
                        return S_OK;
                      }
                      on_controller(keep.get(), controller);
                      return S_OK;
                    })
                    .get());
          })
          .get());
  // Covers a start that is refused at once; failures that come later are reported inside the
  // callbacks.
  if (FAILED(started)) fail("the WebView2 environment cannot be started", started);
}

void WinShell::on_controller(ICoreWebView2Environment* environment, ICoreWebView2Controller* controller) {
  // The window went away while the controller was being made, so the controller is closed instead
  // of being left with no owner.
  if (!window_) {
    controller->Close();
    return;
  }
  environment_ = ComPtr<ICoreWebView2Environment>(environment);
  controller_ = ComPtr<ICoreWebView2Controller>(controller);
  if (HRESULT got = controller_->get_CoreWebView2(view_.put()); FAILED(got))
    return fail("the WebView2 view is not available", got);
  // Has to come before Navigate: the bridge script is added only to documents created afterwards,
  // and the first page already needs the content handler to answer its requests.
  wire_view();
  layout();
  view_->Navigate(to_wide(home()).c_str());
}

// Sets up a fresh view: settings, content, the page bridge and the event handlers. A view made
// after an engine loss needs all of it again, since the registrations went with the old one.
void WinShell::wire_view() {
  // Each add_ call wants a place for its token. One variable serves them all because no handler is
  // removed while its view lives.
  EventRegistrationToken token{};
  ComPtr<ICoreWebView2Settings> settings;
  if (SUCCEEDED(view_->get_Settings(settings.put())))
    if (HRESULT locked = lock_settings(settings.get()); FAILED(locked))
      log(2, "a web view setting cannot be set (HRESULT " + std::to_string(static_cast<unsigned long>(locked)) + ")");

  // WebView2 raises WebResourceRequested only for addresses that match a filter, so without this
  // call the handler below would not be asked.
  filter_content_requests(view_.get());
  view_->add_WebResourceRequested(handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                          ICoreWebView2WebResourceRequestedEventArgs*>(
                                      IID_ICoreWebView2WebResourceRequestedEventHandler,
                                      [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                                        return answer_content_request(environment_.get(), args, *app_.content);
                                      })
                                      .get(),
                                  &token);

  // The script and read_bridge_message() below are given the same channel token, so the two calls
  // have to stay in step.
  view_->AddScriptToExecuteOnDocumentCreated(to_wide(bridge_script(channel_.token())).c_str(), nullptr);
  view_->add_WebMessageReceived(
      handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>(
          IID_ICoreWebView2WebMessageReceivedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
            auto message = read_bridge_message(args, channel_.token(), app_.window.document);
            // A message that is not accepted is dropped without an answer.
            if (!message) return S_OK;
            // Copied out because the request is moved away next; the number goes back with the
            // envelope, so the answer can be matched to its call.
            const long long number = message->number;
            channel_.handle(std::move(message->request), [this, number](std::string envelope_json) {
              if (view_) view_->PostWebMessageAsJson(to_wide(bridge_answer(number, envelope_json)).c_str());
            });
            return S_OK;
          })
          .get(),
      &token);

  // The top document's and the frames' navigations go through the same rule.
  const auto navigation_starting =
      handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
          IID_ICoreWebView2NavigationStartingEventHandler,
          [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            return on_navigation_starting(args, page_data_);
          });
  // Both events share one handler and so one page_data_. A URI first seen in a frame is thereby
  // recognised when its click in the top document comes back as a navigation.
  view_->add_NavigationStarting(navigation_starting.get(), &token);
  view_->add_FrameNavigationStarting(navigation_starting.get(), &token);
  view_->add_NewWindowRequested(
      handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>(
          IID_ICoreWebView2NewWindowRequestedEventHandler,
          [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            return on_new_window(args, [](const std::string& uri) {
              ShellExecuteW(nullptr, L"open", to_wide(uri).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            });
          })
          .get(),
      &token);
  // Only the catalogue may be the top document: anything else (about:blank, a module document)
  // is replaced by it; the catalogue's own load shows the window.
  view_->add_NavigationCompleted(
      handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>(
          IID_ICoreWebView2NavigationCompletedEventHandler,
          [this](ICoreWebView2* view, ICoreWebView2NavigationCompletedEventArgs*) -> HRESULT {
            LPWSTR source = nullptr;
            const std::string uri = SUCCEEDED(view->get_Source(&source)) ? take_co_string(source) : std::string();
            // The replacement is itself a navigation and completes here again, so on_page_loaded
            // waits for that second round. A reload also completes here, which means the callback
            // can run more than once.
            if (!may_be_top_document(uri, app_.window.document)) return view->Navigate(to_wide(home()).c_str());
            if (app_.on_page_loaded) app_.on_page_loaded(*this, app_.window.label);
            return S_OK;
          })
          .get(),
      &token);
  view_->add_ContainsFullScreenElementChanged(
      handler<ICoreWebView2ContainsFullScreenElementChangedEventHandler, ICoreWebView2*, IUnknown*>(
          IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler,
          [this](ICoreWebView2* view, IUnknown*) -> HRESULT {
            // Stays FALSE when the query fails, and the window then leaves full screen rather than
            // being stuck in it.
            BOOL full = FALSE;
            view->get_ContainsFullScreenElement(&full);
            set_full_screen(full == TRUE);
            return S_OK;
          })
          .get(),
      &token);
  view_->add_ProcessFailed(
      handler<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>(
          IID_ICoreWebView2ProcessFailedEventHandler,
          [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            // The hooks are called while on_process_failed() runs, apart from the reload, which is
            // left to a timer.
            RecoveryHooks hooks{
                [this](std::string_view message) { log(2, message); },
                [this](std::chrono::milliseconds pause) {
                  // Setting a timer whose id is already in use replaces it, so two crashes in
                  // quick succession lead to one reload.
                  SetTimer(window_, kReloadTimer, static_cast<UINT>(pause.count()), nullptr);
                },
                [this] {
                  if (ask_reload_after_crashes(window_)) {
                    // Starts the count again after the user's choice: the next crash is reloaded
                    // after 250 ms instead of leading straight back to the question.
                    crashes_.forget();
                    if (view_) view_->Reload();
                  } else {
                    DestroyWindow(window_);
                  }
                },
                [this] {
                  if (!ask_wait_for_hung_page(window_)) DestroyWindow(window_);
                },
                [this] {
                  // The view is gone with its browser process: start the engine anew,
                  // unless it keeps ending.
                  view_ = {};
                  // Cleared before the restart, so that queued scripts and layout() find no view
                  // until the new controller arrives.
                  controller_ = {};
                  // Only whether a pause is given matters here, not its length. The first two
                  // losses within a minute restart the engine at once; the third gives none and
                  // ends the program with status 1.
                  if (engine_losses_.crashed(CrashHistory::Clock::now())) start_engine();
                  else fail("the web engine keeps ending", E_FAIL);
                },
            };
            return on_process_failed(args, crashes_, hooks);
          })
          .get(),
      &token);
  if (auto view11 = view_.query<ICoreWebView2_11>(IID_ICoreWebView2_11))
    view11->add_ContextMenuRequested(
        handler<ICoreWebView2ContextMenuRequestedEventHandler, ICoreWebView2*,
                ICoreWebView2ContextMenuRequestedEventArgs*>(
            IID_ICoreWebView2ContextMenuRequestedEventHandler,
            [](ICoreWebView2*, ICoreWebView2ContextMenuRequestedEventArgs* args) { return on_context_menu(args); })
            .get(),
        &token);
  // On a runtime without this interface, no download handler is installed.
  if (auto view4 = view_.query<ICoreWebView2_4>(IID_ICoreWebView2_4))
    view4->add_DownloadStarting(
        handler<ICoreWebView2DownloadStartingEventHandler, ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs*>(
            IID_ICoreWebView2DownloadStartingEventHandler,
            [this](ICoreWebView2*, ICoreWebView2DownloadStartingEventArgs* args) {
              // Clears the pending URI first, so that choosing the same download again is taken as
              // a new request and not as the click coming back.
              page_data_.download_started();
              return on_download_starting(
                  args, [this](std::function<void()> task) { queue_.post(std::move(task)); },
                  [this](const SaveDialogRequest& request) {
                    // The save dialog can be asked for after the event, when the window may be
                    // gone; the answer is then no file.
                    return closing_ || !window_ ? std::nullopt : show_save_dialog(window_, request, dialogs_);
                  },
                  [this](const Json& outcome) { emit(kDownloadEvent, outcome); });
            })
            .get(),
        &token);
}

void WinShell::set_full_screen(bool full) {
  full ? full_screen_.enter(window_) : full_screen_.leave(window_);
  // Called directly because the resize border depends on full_screen_.active(), not only on the
  // size that WM_SIZE reports.
  layout();
}

// Fits the web view, or the plain one, into the client area. view_bounds() gets the same scaled
// border and resizable() as the hit test in handle(), so a change to one has to be made to the
// other.
void WinShell::layout() {
  if (!window_ || (!controller_ && !plain_)) return;
  RECT client{};
  GetClientRect(window_, &client);
  const RECT bounds =
      view_bounds(client.right, client.bottom, scaled(kResizeBorder, GetDpiForWindow(window_)), resizable());
  if (plain_) return plain_->place(bounds);
  controller_->put_Bounds(bounds);
}

// Lets the application decide on a close request. Without a cancel the window goes at once; with
// one the page is expected to close it, and a probe script finds out whether the page still
// reacts.
void WinShell::on_close() {
  CloseRequest request{app_.window.label};
  if (app_.on_close_requested) app_.on_close_requested(*this, request);
  if (!request.cancel) {
    DestroyWindow(window_);
    return;
  }
  // The page closes the window itself; one that does not answer within a few seconds cannot,
  // and the user is asked.
  if (!view_ || !answered_) return;
  // Marks the probe as under way, so a second close request meanwhile does not start another one
  // or restart the timer.
  answered_ = false;
  SetTimer(window_, kAnswerTimer, kAnswerMs, nullptr);
  // The script's value does not matter. That it completes at all shows that the page still runs
  // scripts, and the callback then stops the timer before the user is asked.
  view_->ExecuteScript(
      L"0", handler<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT,
                    LPCWSTR>(IID_ICoreWebView2ExecuteScriptCompletedHandler, [this](HRESULT, LPCWSTR) -> HRESULT {
              answered_ = true;
              // The answer may come after the window has been destroyed, which takes its timers
              // with it.
              if (window_) KillTimer(window_, kAnswerTimer);
              return S_OK;
            }).get());
}

int WinShell::run() {
  MSG message;
  // The loop ends when WM_DESTROY has cleared window_, on WM_QUIT or on an error. If starting the
  // engine already destroyed the window in the constructor, it does not begin and the status is
  // returned at once.
  while (window_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return exit_status_;
}

void WinShell::show_window(std::string_view label) {
  if (!window_ || label != app_.window.label) return;
  // A window already on screen is left as it is, so a maximized one keeps its size. SW_RESTORE is
  // used only to bring back a minimized one.
  if (!shown_ || IsIconic(window_)) ShowWindow(window_, shown_ ? SW_RESTORE : SW_SHOWNORMAL);
  shown_ = true;
  SetForegroundWindow(window_);
}

// Sends an event to the page, or to the plain view's output. The text is built at the call and the
// task owns it, so the payload need not outlive the call; the view is touched only when the queue
// runs the task.
void WinShell::emit(std::string_view event, const Json& payload) {
  if (plain_) {
    // Invalid UTF-8 in the payload is replaced instead of making dump() throw.
    queue_.post([this, name = std::string(event), text = payload.dump(-1, ' ', false, Json::error_handler_t::replace)] {
      if (plain_) plain_->event(name, text);
    });
    return;
  }
  queue_.post([this, script = to_wide(event_script(event, payload))] {
    if (view_) view_->ExecuteScript(script.c_str(), nullptr);
  });
}

// The view's CSS size from its pixel size, and the rectangle in pixels; none when the
// rectangle does not lie inside the view.
std::optional<RECT> pixel_area(const CssRect& rect, RECT bounds, double scale, Snapshot& snapshot) {
  // Filled in before the check, so the caller learns the view's size even when the rectangle is
  // refused. Bounds of 1500 x 900 pixels at scale 1.5 give 1000 x 600.
  snapshot.view_width = (bounds.right - bounds.left) / scale;
  snapshot.view_height = (bounds.bottom - bounds.top) / scale;
  if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > snapshot.view_width ||
      rect.y + rect.height > snapshot.view_height)
    return std::nullopt;
  // Edges are scaled, not sizes, and fractions are cut off. At scale 1.5, a rectangle at 10, 20 of
  // 100 x 50 becomes left 15, top 30, right 165, bottom 105.
  return RECT{static_cast<LONG>(rect.x * scale), static_cast<LONG>(rect.y * scale),
              static_cast<LONG>((rect.x + rect.width) * scale), static_cast<LONG>((rect.y + rect.height) * scale)};
}

// Blocks the caller while the UI thread starts a capture and a later callback delivers it, so it
// must not be called on the UI thread. on_ui_and_wait() would not do: the picture is not there yet
// when the queued task returns.
Snapshot WinShell::snapshot_png(const CssRect& rect) {
  auto done = std::make_shared<std::promise<Snapshot>>();
  auto result = done->get_future();
  queue_.post([this, rect, done] {
    try {
      Snapshot snapshot;
      if (plain_) {
        const Pixels picture = plain_->picture();
        // The plain window has no rasterization scale, so it comes from the DPI: 144 / 96 = 1.5.
        const double scale = GetDpiForWindow(window_) / double(USER_DEFAULT_SCREEN_DPI);
        const auto area = pixel_area(rect, RECT{0, 0, LONG(picture.width), LONG(picture.height)}, scale, snapshot);
        // Without an area the PNG stays empty, while the view's size is still returned.
        if (area) snapshot.png = encode_png(picture, *area);
        return done->set_value(std::move(snapshot));
      }
      if (!view_ || !controller_) throw std::runtime_error("the web view is not ready");
      RECT bounds{};
      controller_->get_Bounds(&bounds);
      // Used as it is when the runtime lacks ICoreWebView2Controller3, which makes CSS pixels
      // equal to window pixels.
      double scale = 1.0;
      if (auto controller3 = controller_.query<ICoreWebView2Controller3>(IID_ICoreWebView2Controller3))
        controller3->get_RasterizationScale(&scale);
      const auto area = pixel_area(rect, bounds, scale, snapshot);
      if (!area) return done->set_value(std::move(snapshot));
      ComPtr<IStream> stream;
      // TRUE ties the memory to the stream, so it is freed with the last reference.
      if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()))) throw std::runtime_error("out of memory");
      // Only starts the capture. The callback holds its own references to the stream and the
      // promise, because this task's locals are gone by the time the picture is complete.
      const HRESULT started =
          view_->CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT_PNG, stream.get(),
                                handler<ICoreWebView2CapturePreviewCompletedHandler, HRESULT>(
                                    IID_ICoreWebView2CapturePreviewCompletedHandler,
                                    [stream, area = *area, snapshot, done](HRESULT captured) mutable -> HRESULT {
                                      // The outer try has ended by the time this runs, so errors
                                      // need their own route to the promise; otherwise the caller
                                      // would get no reason for the failure.
                                      try {
                                        if (FAILED(captured))
                                          throw std::runtime_error("the web engine gives no picture of the page");
                                        STATSTG stat{};
                                        stream->Stat(&stat, STATFLAG_NONAME);
                                        std::string png(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
                                        const LARGE_INTEGER start{};
                                        // The engine's writing leaves the position at the end, so
                                        // reading without going back would give nothing.
                                        stream->Seek(start, STREAM_SEEK_SET, nullptr);
                                        ULONG read = 0;
                                        stream->Read(png.data(), static_cast<ULONG>(png.size()), &read);
                                        // Keeps only the bytes really read, so a short read leaves
                                        // no padding of zeros behind the picture.
                                        png.resize(read);
                                        // The capture shows the whole view; the wanted part is cut
                                        // out here.
                                        snapshot.png = crop_png(png, area);
                                        done->set_value(std::move(snapshot));
                                      } catch (...) {
                                        done->set_exception(std::current_exception());
                                      }
                                      return S_OK;
                                    })
                                    .get());
      // Thrown so that the catch below reports it through the promise like the other early
      // failures.
      if (FAILED(started)) throw std::runtime_error("the web engine gives no picture of the page");
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  return result.get();
}

LRESULT CALLBACK WinShell::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    // Sets window_ during creation, before CreateWindowExW returns, since handle() uses the member
    // and not the parameter.
    auto* self = static_cast<WinShell*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<WinShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // WM_GETMINMAXINFO comes before WM_NCCREATE, when no pointer is stored yet; such messages get
  // the default handling.
  return self ? self->handle(message, wparam, lparam) : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT WinShell::handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCALCSIZE:
      // No system frame: the client area is the whole window. A maximized window would reach
      // past the monitor by its frame; it is kept to the work area instead.
      if (wparam && IsZoomed(window_) && !full_screen_.active()) {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor))
          reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] = monitor.rcWork;
      }
      // Returning 0 with wparam set accepts the rectangle in lparam as the client area, which is
      // what removes the frame.
      return wparam ? 0 : DefWindowProcW(window_, message, wparam, lparam);
    case WM_NCHITTEST: {
      RECT frame{};
      GetWindowRect(window_, &frame);
      // The macros keep the sign, so points on a monitor to the left of or above the primary one,
      // with negative coordinates, are read correctly.
      return hit_test(frame, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)},
                      scaled(kResizeBorder, GetDpiForWindow(window_)), resizable());
    }
    case WM_GETMINMAXINFO: {
      const UINT dpi = GetDpiForWindow(window_);
      auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
      // Scaled on each request, so the smallest size follows the window to a monitor with another
      // DPI.
      limits->ptMinTrackSize = {scaled(kMinWidth, dpi), scaled(kMinHeight, dpi)};
      return 0;
    }
    case WM_DPICHANGED: {
      // Windows passes a rectangle that suits the new DPI. The resize it causes arrives as
      // WM_SIZE, which lays the view out again.
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      layout();
      // The new client size is packed into lparam in pixels: 0x02580320 means 800 wide and 600
      // high.
      emit("shell://resized", Json{{"width", LOWORD(lparam)}, {"height", HIWORD(lparam)}});
      return 0;
    case WM_MOVE:
    case WM_MOVING:
      // The view does not notice by itself that its parent has moved, so it is told; the message
      // then still gets its default handling.
      if (controller_) controller_->NotifyParentWindowPositionChanged();
      break;
    case WM_TIMER:
      // Windows timers repeat until they are stopped; stopping them here makes both fire once.
      KillTimer(window_, wparam);
      if (wparam == kReloadTimer && view_) view_->Reload();
      if (wparam == kAnswerTimer && !answered_) {
        log(2, "the page does not answer; asking whether to quit");
        // Reset before the dialog opens, so that a close request after the user chose to wait
        // starts a new probe.
        answered_ = true;
        if (!ask_wait_for_hung_page(window_)) DestroyWindow(window_);
      }
      return 0;
    case WM_CLOSE: on_close(); return 0;
    case WM_DESTROY:
      // The controller is closed while its parent window still exists. Clearing view_, controller_
      // and window_ before on_windows_gone makes the callback, and the tasks still queued, see the
      // window as gone.
      if (controller_) controller_->Close();
      view_ = {};
      controller_ = {};
      window_ = nullptr;
      if (app_.on_windows_gone) app_.on_windows_gone();
      // Wakes GetMessageW in run(), or a modal loop that is still running, with the status that
      // fail() may have set.
      PostQuitMessage(exit_status_);
      return 0;
    default: break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace
}  // namespace win

// Has to be called on the thread that will call run(): the window, the queue and the COM apartment
// belong to the thread that creates them. Errors from the constructor reach the caller.
std::unique_ptr<Shell> create_shell(AppDescription app) { return std::make_unique<win::WinShell>(std::move(app)); }

}  // namespace lumifa::shell
