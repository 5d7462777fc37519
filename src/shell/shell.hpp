// The window shell the host runs on: one frameless window with one web view, its event loop,
// the command channel, application events, the content origin and the native dialogs.
// This interface is all the rest of the host sees; each platform implements it once.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/content.hpp"
#include "ipc/dispatch.hpp"

namespace lumifa::shell {

/// The main window as the application describes it.
struct WindowSpec {
  std::string label = "main";
  std::string title;
  std::string document = "index.html";  // relative to the content origin
  int width = 1400;
  int height = 918;
};

/// Where a file dialog starts: in the user's Pictures or Documents folder, later in the folder
/// last chosen in this run by a dialog that started in the same one.
enum class DialogFolder { pictures, documents };

/// What a save dialog asks for. The dialog is modal to the main window.
struct SaveDialogRequest {
  std::string filter_name;
  std::vector<std::string> extensions;  // without the dot; none: no filter
  std::string suggested_name;
  std::string title = "保存图片";
  DialogFolder folder = DialogFolder::pictures;
};

/// Shows a save dialog and waits for it: the chosen path, or none when cancelled.
using SaveDialog = std::function<std::optional<std::filesystem::path>(const SaveDialogRequest&)>;

/// What an open dialog asks for: one existing file, shown filtered to the filter's types (or,
/// as the user picks, all files).
struct OpenDialogRequest {
  std::string filter_name;
  std::vector<std::string> extensions;  // without the dot
  std::string title;
  DialogFolder folder = DialogFolder::documents;
};

/// Shows an open dialog and waits for it: the chosen file, or none when cancelled.
using OpenDialog = std::function<std::optional<std::filesystem::path>(const OpenDialogRequest&)>;

/// A rectangle of the window's page in CSS pixels, from the top-left corner of the web view.
struct CssRect {
  double x = 0, y = 0, width = 0, height = 0;
};

/// A picture taken of the web view: a PNG of the asked rectangle at the device's pixel density,
/// or, when the rectangle does not lie inside the view, no PNG and the view's size.
struct Snapshot {
  std::string png;
  double view_width = 0, view_height = 0;  // CSS pixels
};

/// One module in a lesson's handout: its title, description and notes (UTF-8 text), and its
/// picture as PNG bytes (none: the module is printed without one).
struct HandoutModule {
  std::string title, description, notes, png;
};

/// A lesson's handout: its name, shown atop every page, and its modules in showing order.
struct Handout {
  std::string title;
  std::vector<HandoutModule> modules;
};

/// A system close request for a window; setting `cancel` keeps the window open.
struct CloseRequest {
  std::string_view label;
  bool cancel = false;
};

class Shell;

/// Everything the shell needs to build the application.
struct AppDescription {
  std::string identifier;  // reverse-domain id; names the per-user data folder
  std::string name;        // product name, for automation sessions
  WindowSpec window;
  const content::Table* content = nullptr;
  ipc::Dispatcher* dispatcher = nullptr;  // the shell adds its window operations
  bool automation = false;  // let WebKit's WebDriver drive the window (tests only)
  std::function<void(Shell&, std::string_view label)> on_page_loaded;
  std::function<void(Shell&, CloseRequest&)> on_close_requested;
  /// Called on the main thread once the last window is gone, before the platform's last work on
  /// the way out (GTK offers the clipboard to a clipboard manager, which may take seconds).
  std::function<void()> on_windows_gone;
  /// Receives the toolkit's and the web engine's own log messages: severity 1 (error) to 5
  /// (trace), their domain and text. Called from any thread.
  std::function<void(int severity, std::string_view domain, std::string_view message)> on_platform_log;
};

class Shell {
 public:
  virtual ~Shell() = default;

  /// Runs the event loop until no window remains; returns the exit status.
  virtual int run() = 0;
  /// Shows the window with this label; a failure is ignored.
  virtual void show_window(std::string_view label) = 0;
  /// Emits an application event to every listener of every page; callable from any thread.
  virtual void emit(std::string_view event, const ipc::Json& payload) = 0;
  /// Runs a save dialog on the main thread while the calling worker waits.
  virtual std::optional<std::filesystem::path> save_dialog(const SaveDialogRequest& request) = 0;
  /// Runs an open dialog, modal to the main window, on the main thread while the calling worker waits.
  virtual std::optional<std::filesystem::path> open_dialog(const OpenDialogRequest& request) = 0;
  /// Takes a picture of a rectangle of the main web view as it is on screen (WebGL and full
  /// screen included) while the calling worker waits. Throws std::runtime_error when the engine
  /// gives no picture.
  virtual Snapshot snapshot_png(const CssRect& rect) = 0;
  /// Puts a PNG on the system clipboard as an image, offered while the process runs and, where the
  /// platform can, offered to the desktop's clipboard manager when it quits; the calling worker
  /// waits. Throws std::runtime_error when the bytes are not a PNG.
  virtual void copy_png_to_clipboard(const std::string& png) = 0;
  /// Lays a handout out on A4 pages, its text as text with the fonts embedded, and returns the
  /// PDF file's bytes. Callable from a worker. Throws std::runtime_error, in Chinese, when a
  /// picture cannot be read or the document cannot be made.
  virtual std::string handout_pdf(const Handout& handout) = 0;
  /// When the desktop has a second screen (choose_screens), moves the main window onto the
  /// show's screen, where the page then goes full screen, and opens the presenter window — the
  /// catalogue's document at kPresenterViewFragment, with the page's commands — on the other.
  /// Returns whether it did; a platform without a presenter window presents on one screen.
  virtual bool open_presenter_window(bool /*swap_screens*/) { return false; }
  /// Closes the presenter window, if one is open, and puts the main window back where it was.
  virtual void close_presenter_window() {}
};

/// The fragment of the catalogue's document that makes it the presenter view.
inline constexpr std::string_view kPresenterViewFragment = "#presenter-view";

/// Creates the shell with its main window hidden and loading the window's document.
/// Throws std::runtime_error when the platform cannot be initialised.
std::unique_ptr<Shell> create_shell(AppDescription app);

/// The one running instance of the application for a user's files.
class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  /// Called on the main thread whenever another start asked this instance to come forward.
  virtual void on_activate(std::function<void()> activate) = 0;
};

/// Claims the single instance for the files in the `scope` folders; returns null when another
/// process already holds it, after asking that one to bring its window to the front.
std::unique_ptr<SingleInstance> claim_single_instance(std::string_view identifier,
                                                      const std::vector<std::filesystem::path>& scope);

/// Returns the per-user data folder of the application (not created).
std::filesystem::path user_data_dir(std::string_view identifier);

}  // namespace lumifa::shell
