/*
 * Checks the shell's decisions that need no real window or browser: where a navigation goes, which
 * host a content address belongs to, what a suggested file name becomes, and which screen gets the
 * show. Most tests are tables of an input and its expected result. The window operations run
 * through a Dispatcher against a fake window that notes its calls, and the scripts for the page
 * are compared as text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "shell/navigation.hpp"
#include "shell/page_scripts.hpp"
#include "shell/safe_file_name.hpp"
#include "shell/screens.hpp"
#include "shell/window_operations.hpp"

using lumifa::ipc::Json;
namespace shell = lumifa::shell;
using shell::NavigationRequest;
using shell::NavigationVerdict;

namespace {

TEST(Navigation, KeepsPagesInsideAndOpensOnlyPlainLinkClicksOutside) {
  // A link click with the primary button, no modifier: the base of most cases.
  const auto click = [](std::string_view uri) {
    return NavigationRequest{.uri = uri, .link_click = true, .primary_button = true};
  };
  // Starts from a plain click and sets one flag more; the requests below change one further flag
  // each, so a different verdict can be put down to that flag.
  auto new_window = [&](std::string_view uri) {
    auto r = click(uri);
    r.new_window = true;
    return r;
  };
  auto with_ctrl = click("https://example.com/");
  // A plain click on this address is refused, but with ctrl or shift it opens outside, as a link
  // for a new window does.
  with_ctrl.ctrl_or_shift = true;
  auto with_alt = new_window("https://example.com/");
  with_alt.alt_meta_or_super = true;
  auto middle = new_window("https://example.com/");
  middle.primary_button = false;
  auto scripted = new_window("https://example.com/");
  scripted.link_click = false;
  // Has none of the click flags and an outside address, so it is allowed only because it is a
  // response; the same address without that flag is refused.
  auto response = NavigationRequest{.uri = "https://example.com/", .response = true};
  struct Case {
    NavigationRequest request;
    NavigationVerdict verdict;
  };
  // Hosts must match as a whole, so modulesx and localhostile are refused although they begin like
  // the real ones. A scheme counts in any case, as DATA: shows. An own page asked for in a new
  // window is refused, while data: stays a download there too.
  const Case cases[] = {
      {click("lumifa://localhost/index.html"), NavigationVerdict::allow},
      {click("lumifa://localhost"), NavigationVerdict::allow},
      {{.uri = "lumifa://localhost/animations/microscope-3d/index.html"}, NavigationVerdict::allow},
      {{.uri = "lumifa://modules/animations/microscope-3d/index.html"}, NavigationVerdict::allow},
      {new_window("lumifa://modules/animations/microscope-3d/index.html"), NavigationVerdict::refuse},
      {{.uri = "lumifa://modulesx/animations/microscope-3d/index.html"}, NavigationVerdict::refuse},
      {{.uri = "about:blank"}, NavigationVerdict::allow},
      {{.uri = "about:srcdoc"}, NavigationVerdict::allow},
      {new_window("lumifa://localhost/index.html"), NavigationVerdict::refuse},
      {{.uri = "blob:lumifa://localhost/1234"}, NavigationVerdict::download},
      {new_window("data:image/png;base64,AAAA"), NavigationVerdict::download},
      {{.uri = "DATA:text/html,x"}, NavigationVerdict::download},
      {new_window("https://example.com/"), NavigationVerdict::open_outside},
      {new_window("http://example.com/"), NavigationVerdict::open_outside},
      {new_window("mailto:a@example.com"), NavigationVerdict::open_outside},
      {new_window("tel:+123"), NavigationVerdict::open_outside},
      {with_ctrl, NavigationVerdict::open_outside},
      {click("https://example.com/"), NavigationVerdict::refuse},
      {with_alt, NavigationVerdict::refuse},
      {middle, NavigationVerdict::refuse},
      {scripted, NavigationVerdict::refuse},
      {new_window("file:///etc/passwd"), NavigationVerdict::refuse},
      {new_window("javascript:alert(1)"), NavigationVerdict::refuse},
      {new_window("lumifa://localhostile/x"), NavigationVerdict::refuse},
      {{.uri = "https://example.com/"}, NavigationVerdict::refuse},
      {{.uri = ""}, NavigationVerdict::refuse},
      {response, NavigationVerdict::allow},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::decide_navigation(c.request), c.verdict) << c.request.uri;
}

TEST(Navigation, OnlyTheCatalogueMayBeTheTopDocument) {
  struct Case {
    const char* uri;
    bool top;
  };
  // Only /index.html on localhost counts, alone or followed by a query or a fragment. One more
  // letter or a further path segment makes it another document, and the bare host or a single
  // slash does not stand for it.
  const Case cases[] = {
      {"lumifa://localhost/index.html", true},
      {"lumifa://localhost/index.html?view=lessons", true},
      {"lumifa://localhost/index.html#present", true},
      {"lumifa://localhost/", false},
      {"lumifa://localhost", false},
      {"lumifa://localhost/animations/microscope-3d/index.html", false},
      {"lumifa://localhost/assets/index.js", false},
      {"lumifa://localhost/lumifa.svg", false},
      {"lumifa://localhost/index.html/x", false},
      {"lumifa://localhost/index.htmlx", false},
      {"lumifa://localhostx/index.html", false},
      {"lumifa://modules/index.html", false},
      {"lumifa://modules/animations/microscope-3d/index.html", false},
      {"about:blank", false},
      {"about:srcdoc", false},
      {"https://example.com/index.html", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::may_be_top_document(c.uri), c.top) << c.uri;
}

TEST(Navigation, TellsWhichOriginAContentRequestIsFor) {
  using lumifa::content::Host;
  struct Case {
    const char* uri;
    std::optional<Host> host;
    const char* path;
  };
  // The path is what follows the host, with query and fragment left on, and is empty when nothing
  // follows. For an address of neither host the path column is only a filler and is not compared.
  const Case cases[] = {
      {"lumifa://localhost/index.html?x#y", Host::catalogue, "/index.html?x#y"},
      {"lumifa://localhost", Host::catalogue, ""},
      {"lumifa://modules/animations/clock/index.html", Host::modules, "/animations/clock/index.html"},
      {"lumifa://modules", Host::modules, ""},
      {"lumifa://modulesx/animations/clock/index.html", std::nullopt, ""},
      {"lumifa://localhost.modules/index.html", std::nullopt, ""},
      {"lumifa://evil/animations/clock/index.html", std::nullopt, ""},
      {"http://modules/animations/clock/index.html", std::nullopt, ""},
      {"", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    const auto request = shell::content_request(c.uri);
    // Turns the result into an optional host, so that an address without one can be compared with
    // nullopt in the same line.
    EXPECT_EQ(request ? std::optional(request->host) : std::nullopt, c.host) << c.uri;
    if (request) {
      EXPECT_EQ(request->path, c.path) << c.uri;
    }
  }
}

TEST(SafeFileName, LeavesOnlyAPlainBaseName) {
  struct Case {
    std::string suggested;
    std::string name;
  };
  // Three hundred bytes both here and in the Chinese name below, but there in characters of three
  // bytes, so a cut can fall inside a character.
  const std::string long_stem(300, 'a');
  const std::string long_chinese = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "图";  // 300 bytes
    return s;
  }();
  // Only the part after the last slash or backslash is kept, so a name that ends in a slash leaves
  // nothing. Long names are cut to 255 bytes with the extension kept: 251 letters and four bytes
  // of .png. For the Chinese name 251 is not a multiple of three, so the stem stops at 249 bytes,
  // which is 83 whole characters, and the result has 253.
  const Case cases[] = {
      {"chart.png", "chart.png"},
      {"相图 2024.csv", "相图 2024.csv"},
      {"..", ""},
      {".", ""},
      {"~", ""},
      {"~/x.png", "x.png"},
      {"../../etc/passwd", "passwd"},
      {"/tmp/a.txt", "a.txt"},
      {"a\\b\\c.txt", "c.txt"},
      {"dir/", ""},
      {" .hidden ", "hidden"},
      {"name. . ", "name"},
      {"evil\u202Egnp.exe", "evilgnp.exe"},
      {"a\u200Eb\u2066c\u2069", "abc"},
      {"tab\there\nline", "tabhereline"},
      {"bad\xFF\xFEutf8", "badutf8"},
      {"", ""},
      {long_stem + ".png", std::string(251, 'a') + ".png"},
      {long_stem, std::string(255, 'a')},
      {long_chinese + ".txt", long_chinese.substr(0, 249) + ".txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::safe_file_name(c.suggested), c.name) << c.suggested;
}

// A window that records what it was asked to do.
struct FakeWindow : shell::WindowControl {
  // Each entry is the operation's name without the "shell:window." prefix, so the test can rebuild
  // the full name from it.
  std::vector<std::string> calls;
  bool above = false;
  void minimize() override { calls.emplace_back("minimize"); }
  void toggle_maximize() override { calls.emplace_back("toggle_maximize"); }
  // The comma operator notes the call first and then gives the answer.
  bool is_maximized() override { return calls.emplace_back("is_maximized"), true; }
  bool is_always_on_top() override { return calls.emplace_back("is_always_on_top"), above; }
  // Keeps the value, so that a later is_always_on_top reports what was set.
  void set_always_on_top(bool value) override { calls.emplace_back("set_always_on_top"), above = value; }
  void set_focus() override { calls.emplace_back("set_focus"); }
  void start_dragging() override { calls.emplace_back("start_dragging"); }
  void destroy() override { calls.emplace_back("destroy"); }
};

// Goes from the lookup straight to the run, without an admission, and returns the lookup's refusal
// when the name finds no command.
lumifa::ipc::Outcome call(const lumifa::ipc::Dispatcher& d, const std::string& name, const Json& args = Json::object()) {
  lumifa::ipc::Outcome refusal;
  const auto* command = d.lookup("main", name, refusal);
  return command ? lumifa::ipc::Dispatcher::run(*command, name, args) : refusal;
}

TEST(WindowOperations, EachNameReachesItsOperationOnTheCurrentWindow) {
  FakeWindow window;
  shell::WindowControl* current = &window;
  lumifa::ipc::Dispatcher d("main");
  // The lambda captures current by reference and is asked again for each operation, so setting the
  // pointer to null below reaches the commands already registered.
  shell::register_window_operations(d, [&current] { return current; });
  const auto names = shell::window_operation_names();
  // The Dispatcher lists its names sorted while the table has an order of its own, so a sorted
  // copy is compared.
  auto sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(d.names(), sorted);
  for (const auto& name : names) {
    window.calls.clear();
    // The value is given to every operation, though only set_always_on_top needs it; the others
    // ignore it.
    const auto outcome = call(d, name, {{"value", true}});
    EXPECT_TRUE(outcome.ok) << name << " " << outcome.value;
    // Exactly one call, so an operation that also touched the window in another way would fail.
    ASSERT_EQ(window.calls.size(), 1u) << name;
    EXPECT_EQ("shell:window." + window.calls[0], name);
  }
  EXPECT_TRUE(window.above);
  EXPECT_EQ(call(d, "shell:window.is_always_on_top").value, true);
  EXPECT_EQ(call(d, "shell:window.set_always_on_top").value,
            "invalid args `value` for command `shell:window.set_always_on_top`: command shell:window.set_always_on_top missing "
            "required key value");
  current = nullptr;
  // The value is passed here as well, so set_always_on_top cannot be refused for a missing
  // argument instead of the missing window.
  for (const auto& name : names) EXPECT_EQ(call(d, name, {{"value", true}}).value, "the window is gone") << name;
}

// Looks only at the end of the two bridge scripts, where the call with its arguments stands. The
// limits 32 and 134217728 are the ones the refusal texts of read_request_text name, so the page
// and the reader must change together.
TEST(PageScripts, CarryTheOneListTheTokenAndTheEventAsScriptLiterals) {
  // The page half is called with the window operations' names, from their one table.
  EXPECT_TRUE(shell::bridge_page_script().ends_with("(" + Json(shell::window_operation_names()).dump() + ",32,134217728);\n"));
  EXPECT_TRUE(shell::bridge_host_script("0123abcd").ends_with("(\"0123abcd\",32);\n"));
  // A null payload is written as null. The && makes the script do nothing on a page that has no
  // such object, instead of raising an error there.
  EXPECT_EQ(shell::event_script("close-requested", nullptr),
            "window.__SHELL_INTERNALS__&&window.__SHELL_INTERNALS__.__dispatch(\"close-requested\",null)");
  // Text that would end a string or a line in a script is escaped; bytes that are not UTF-8 are
  // replaced rather than dropping the event.
  EXPECT_EQ(shell::event_script("log://log", {{"message", "a\"\u2028</script>\xFF"}}),
            "window.__SHELL_INTERNALS__&&window.__SHELL_INTERNALS__.__dispatch(\"log://log\","
            "{\"message\":\"a\\\"\\u2028</script>\\ufffd\"})");
}

}  // namespace

// Screens as desktops list them: a laptop beside a projector, either side, mirrored, three screens.
TEST(Screens, TheShowGoesWhereTheWindowIsNotAndTheSettingSwaps) {
  using shell::ScreenRect;
  using shell::ScreenRoles;
  // The values are x, y, width and height on one desktop: the projector starts at 1366, where the
  // laptop ends, and the left screen runs from -1024 to 0.
  const ScreenRect laptop{0, 0, 1366, 768}, projector{1366, 0, 1920, 1080}, left{-1024, 0, 1024, 768};
  // In roles the first index is the screen for the show and the second the one that stays with the
  // presenter; no value means there are not two usable screens.
  struct Case {
    const char* what;
    std::vector<ScreenRect> screens;
    std::size_t window;
    bool swap;
    std::optional<ScreenRoles> roles;
  };
  // With the window on the laptop among three, the projector's 2073600 pixels beat the left
  // screen's 786432, so the show goes to index 2. With the window on the projector, the laptop's
  // 1049088 win instead. Index 7 is outside the list and counts as 0. Swapping exchanges the two
  // roles but cannot make up a second screen.
  const Case cases[] = {
      {"no screen listed", {}, 0, false, std::nullopt},
      {"one screen", {laptop}, 0, false, std::nullopt},
      {"one screen, swapped", {laptop}, 0, true, std::nullopt},
      {"mirrored: the same picture twice", {laptop, laptop}, 1, false, std::nullopt},
      {"a second screen of no size", {laptop, {1366, 0, 0, 0}}, 0, false, std::nullopt},
      {"window on the laptop", {laptop, projector}, 0, false, ScreenRoles{1, 0}},
      {"window on the projector", {laptop, projector}, 1, false, ScreenRoles{0, 1}},
      {"window on the laptop, swapped", {laptop, projector}, 0, true, ScreenRoles{0, 1}},
      {"the window's screen unknown: the first", {laptop, projector}, 7, false, ScreenRoles{1, 0}},
      {"three screens: the largest other", {left, laptop, projector}, 1, false, ScreenRoles{2, 1}},
      {"three screens, window on the largest", {left, laptop, projector}, 2, false, ScreenRoles{1, 2}},
      {"equal others: the first", {projector, laptop, {3286, 0, 1920, 1080}}, 1, false, ScreenRoles{0, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::choose_screens(c.screens, c.window, c.swap), c.roles) << c.what;
}

TEST(Screens, TheWindowIsOnTheScreenThatHoldsMostOfIt) {
  using shell::ScreenRect;
  const std::vector<ScreenRect> screens = {{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
  struct Case {
    ScreenRect window;
    std::size_t screen;
  };
  // The overlapping area decides. The centred window spans x 943 to 2343 and covers 423 by 687 on
  // the laptop, 290601 pixels, but 977 by 918 on the projector, 896886, so it is on screen 1. The
  // fourth covers 100 by 100 on both, and a tie goes to the first.
  const Case cases[] = {
      {{0, 0, 1400, 918}, 0},         // a little over the edge
      {{943, 81, 1400, 918}, 1},      // centred on the whole desktop: mostly on the projector
      {{1366, 0, 1920, 1080}, 1},     // full screen there
      {{1266, 0, 200, 100}, 0},       // half and half: the first
      {{-3000, -3000, 100, 100}, 0},  // off every screen
  };
  for (const auto& c : cases) EXPECT_EQ(shell::screen_of(screens, c.window), c.screen) << c.window.x << "," << c.window.y;
  // With no screens the answer is still 0, which is then no valid index; choose_screens accepts it
  // with an empty list and returns no roles.
  EXPECT_EQ(shell::screen_of({}, {0, 0, 10, 10}), 0u);
}
