// The shell's WebView2 wiring against fakes of the SDK's interfaces: what it sets, filters,
// answers, refuses and routes.
#include <gtest/gtest.h>

#include <shlwapi.h>
#include <map>

#include "fakes_support.hpp"
#include "platform/win.hpp"
#include "shell/win/win_bridge.hpp"
#include "shell/win/win_content.hpp"
#include "shell/win/win_downloads.hpp"
#include "shell/win/win_navigation.hpp"
#include "shell/win/win_settings.hpp"

namespace {

using namespace lumifa::fakes;
using lumifa::shell::SaveDialogRequest;
using lumifa::shell::win::ComPtr;

// --- Settings -------------------------------------------------------------------------------------

class RecordingSettings : public FakeICoreWebView2Settings9 {
 public:
  // Keyed by the setter's name without `put_`. A setting that was never put has no key, which is
  // different from one put to FALSE.
  std::map<std::string, BOOL> set;
  HRESULT fail_on_dev_tools = S_OK;
// `#name` turns the setter's name into the map key, so the keys in the expected map must be
// spelled exactly like the SDK's properties.
#define LUMIFA_RECORD(name)                                   \
  HRESULT STDMETHODCALLTYPE put_##name(BOOL value) override { \
    set[#name] = value;                                       \
    return S_OK;                                              \
  }
  LUMIFA_RECORD(IsScriptEnabled)
  LUMIFA_RECORD(IsWebMessageEnabled)
  LUMIFA_RECORD(IsZoomControlEnabled)
  LUMIFA_RECORD(IsStatusBarEnabled)
  LUMIFA_RECORD(AreHostObjectsAllowed)
  LUMIFA_RECORD(AreDefaultContextMenusEnabled)
  LUMIFA_RECORD(IsBuiltInErrorPageEnabled)
  LUMIFA_RECORD(AreBrowserAcceleratorKeysEnabled)
  LUMIFA_RECORD(IsGeneralAutofillEnabled)
  LUMIFA_RECORD(IsPasswordAutosaveEnabled)
  LUMIFA_RECORD(IsPinchZoomEnabled)
  LUMIFA_RECORD(IsSwipeNavigationEnabled)
  LUMIFA_RECORD(IsNonClientRegionSupportEnabled)
#undef LUMIFA_RECORD
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override {
    // Recorded before the result is returned, so a refused setting still shows that it was tried.
    // This setter is written out because its result can be changed by a test.
    set["AreDevToolsEnabled"] = value;
    return fail_on_dev_tools;
  }
};

TEST(WebViewSettings, LocksEverythingAPageCouldUseToLeaveTheApp) {
  RecordingSettings settings;
  ASSERT_EQ(lumifa::shell::win::lock_settings(&settings), S_OK);
  const std::map<std::string, BOOL> expected{
      {"IsScriptEnabled", TRUE},
      {"IsWebMessageEnabled", TRUE},
      {"AreDevToolsEnabled", FALSE},
      {"IsZoomControlEnabled", FALSE},
      {"IsStatusBarEnabled", FALSE},
      {"AreHostObjectsAllowed", FALSE},
      {"AreDefaultContextMenusEnabled", TRUE},  // narrowed per request to text fields
      {"IsBuiltInErrorPageEnabled", FALSE},
      {"AreBrowserAcceleratorKeysEnabled", FALSE},
      {"IsGeneralAutofillEnabled", FALSE},
      {"IsPasswordAutosaveEnabled", FALSE},
      {"IsPinchZoomEnabled", FALSE},
      {"IsSwipeNavigationEnabled", FALSE},
      {"IsNonClientRegionSupportEnabled", TRUE},
  };
  // Comparing whole maps catches a wrong value, a setting left out and a recorded setting nobody
  // expected.
  EXPECT_EQ(settings.set, expected);
}

// One refusal must not end the work: the first error is kept for the return value while the later
// settings are still put. `at` throws if the swipe setting was never reached.
TEST(WebViewSettings, ReportsASettingTheEngineRefusesAndStillSetsTheRest) {
  RecordingSettings settings;
  settings.fail_on_dev_tools = E_ACCESSDENIED;
  EXPECT_EQ(lumifa::shell::win::lock_settings(&settings), E_ACCESSDENIED);
  EXPECT_EQ(settings.set.at("IsSwipeNavigationEnabled"), FALSE);
}

// --- The content origin --------------------------------------------------------------------------

class FilterRecorder : public FakeICoreWebView2_22 {
 public:
  // Every filter is kept in the order it was added, but `context` and `kinds` hold only what the
  // last call passed.
  std::vector<std::string> uris;
  COREWEBVIEW2_WEB_RESOURCE_CONTEXT context{};
  COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS kinds{};
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilterWithRequestSourceKinds(
      LPCWSTR filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT c, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS k) override {
    uris.push_back(utf8(filter));
    context = c;
    kinds = k;
    return S_OK;
  }
};

// The slash before the star closes the host name, so a host that merely starts with `localhost`
// does not match. The source kinds must be ALL because requests can also come from workers, not
// just from documents.
TEST(ContentOrigin, FiltersEveryRequestOfBothOriginsFromEveryDocumentKind) {
  FilterRecorder view;
  ASSERT_EQ(lumifa::shell::win::filter_content_requests(&view), S_OK);
  EXPECT_EQ(view.uris, (std::vector<std::string>{"lumifa://localhost/*", "lumifa://modules/*"}));
  EXPECT_EQ(view.context, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  EXPECT_EQ(view.kinds, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL);
}

// A table of three fixed paths, matched exactly: a query or fragment left on the path would find
// nothing. That is how the test below notices whether they were cut off.
class Table final : public lumifa::content::Table {
 public:
  std::shared_ptr<const std::string> find(std::string_view path) const override {
    if (path == "/index.html") return std::make_shared<const std::string>("<!doctype html><title>目录</title>");
    if (path == "/app.js") return std::make_shared<const std::string>("export {};");
    if (path == "/animations/clock/index.html")
      return std::make_shared<const std::string>("<!doctype html><title>钟</title>");
    return nullptr;
  }
  // Must name the same paths that `find` answers; a path added to one belongs in the other.
  std::vector<std::string> paths() const override { return {"/animations/clock/index.html", "/app.js", "/index.html"}; }
};

class Request : public FakeICoreWebView2WebResourceRequest {
 public:
  std::string uri;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
};

// Has no behaviour of its own; the tests only compare its address to see that the created response
// is the one handed to the event.
class Response : public FakeICoreWebView2WebResourceResponse {};

class Environment : public FakeICoreWebView2Environment {
 public:
  // Stays 0 until a response is created, which is how a test sees that a request was left alone.
  int status = 0;
  std::string reason, headers, body;
  Response response;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status_code, LPCWSTR reason_phrase,
                                                      LPCWSTR header_text,
                                                      ICoreWebView2WebResourceResponse** out) override {
    status = status_code;
    reason = utf8(reason_phrase);
    headers = utf8(header_text);
    // The stream is read from where it stands, so the code under test must hand it over positioned
    // at its start. The buffer may be smaller than the body, since the loop appends piece by
    // piece; a read of 0 bytes ends it, because a stream may report its end with a success code.
    char buffer[256];
    ULONG read = 0;
    while (SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0) body.append(buffer, read);
    // A COM pointer handed out carries a reference that the caller releases, so one is added
    // first. The object itself remains a member and lives as long as the environment.
    response.AddRef();
    *out = &response;
    return S_OK;
  }
};

class ResourceArgs : public FakeICoreWebView2WebResourceRequestedEventArgs {
 public:
  Request request;
  // Borrowed, with no reference taken: it is only compared with an address and never called. It
  // stays null when the handler leaves the request unanswered.
  ICoreWebView2WebResourceResponse* answered = nullptr;
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    request.AddRef();
    *out = &request;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    answered = response;
    return S_OK;
  }
};

TEST(ContentOrigin, AnswersFromTheTableWithStatusHeadersAndBody) {
  const Table table;
  // `document` decides two checks at once: an HTML content type with a security policy, or a
  // script type without one. The clock's path shows the split between the origins: `localhost`
  // answers it with the catalogue although the table holds that path, and `modules` answers it
  // with the module itself.
  struct Case {
    const char* uri;
    int status;
    const char* body;
    bool document;
  } cases[] = {
      {"lumifa://localhost/index.html", 200, "<!doctype html><title>目录</title>", true},
      {"lumifa://localhost/app.js?v=2#x", 200, "export {};", false},
      {"lumifa://localhost/no/such/page", 200, "<!doctype html><title>目录</title>", true},  // the catalogue's routes
      // A module document comes only from the modules' origin; there the catalogue is no fallback.
      {"lumifa://localhost/animations/clock/index.html", 200, "<!doctype html><title>目录</title>", true},
      {"lumifa://modules/animations/clock/index.html", 200, "<!doctype html><title>钟</title>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    Environment environment;
    ResourceArgs args;
    args.request.uri = c.uri;
    ASSERT_EQ(lumifa::shell::win::answer_content_request(&environment, &args, table), S_OK);
    EXPECT_EQ(args.answered, &environment.response);
    EXPECT_EQ(environment.status, c.status);
    EXPECT_EQ(environment.reason, "OK");
    EXPECT_EQ(environment.body, c.body);
    EXPECT_NE(environment.headers.find(c.document ? "Content-Type: text/html" : "Content-Type: text/javascript"),
              std::string::npos)
        << environment.headers;
    // Both sides are booleans, so the policy must be present on documents and absent on the
    // script; a policy sent with everything would fail here as well.
    EXPECT_EQ(environment.headers.find("Content-Security-Policy: ") != std::string::npos, c.document)
        << environment.headers;
    // The line break is part of the search, so this also checks that the header line ends in CRLF.
    EXPECT_NE(environment.headers.find("X-Content-Type-Options: nosniff\r\n"), std::string::npos);
  }
}

TEST(ContentOrigin, LeavesRequestsOffTheOriginUnanswered) {
  const Table table;
  // Near misses: hosts that continue after our name with or without a dot, the right host under
  // another scheme, and a single slash after the scheme. A plain prefix comparison without the
  // closing slash would let the first three through.
  for (const char* uri : {"lumifa://localhostevil/index.html", "lumifa://localhost.evil/index.html",
                          "lumifa://modulesevil/x", "https://localhost/index.html", "lumifa:/localhost/index.html"}) {
    SCOPED_TRACE(uri);
    Environment environment;
    ResourceArgs args;
    args.request.uri = uri;
    // Leaving a request alone is no error: the handler still returns S_OK, and only the missing
    // response tells the two outcomes apart.
    EXPECT_EQ(lumifa::shell::win::answer_content_request(&environment, &args, table), S_OK);
    EXPECT_EQ(args.answered, nullptr);
    EXPECT_EQ(environment.status, 0);
  }
}

// --- Navigation and new windows ----------------------------------------------------------------

class NavigationArgs : public FakeICoreWebView2NavigationStartingEventArgs {
 public:
  std::string uri;
  // `cancelled` starts as FALSE, which lets the navigation go ahead, so a refusal must come from
  // an explicit `put_Cancel(TRUE)`.
  BOOL user = FALSE, cancelled = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override {
    *out = user;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value;
    return S_OK;
  }
};

TEST(Navigation, KeepsTheViewOnTheApplicationsOrigin) {
  struct Case {
    const char* uri;
    bool user;
    bool stays;
  } cases[] = {
      {"lumifa://localhost/index.html", false, true},
      {"lumifa://localhost/animations/clock.html?x=1", true, true},
      {"lumifa://modules/animations/clock/index.html", false, true},
      {"lumifa://localhost", false, true},
      {"about:blank", false, true},
      {"about:srcdoc", false, true},
      {"lumifa://localhostevil/", false, false},
      {"lumifa://localhostevil/index.html", true, false},
      {"lumifa://localhost.example.com/", false, false},
      {"https://example.com/", true, false},
      {"http://localhost/", false, false},
      {"file:///C:/Windows/win.ini", true, false},
      {"data:text/html,<script>1</script>", false, false},
      {"blob:lumifa://localhost/1234", false, false},
      {"javascript:alert(1)", true, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    NavigationArgs args;
    args.uri = c.uri;
    args.user = c.user;
    std::vector<std::wstring> scripts;
    // Built anew for each case because it remembers the URI it last clicked. The callback writes
    // into `scripts`, which is declared first so that it outlives it.
    lumifa::shell::win::PageDataDownloads downloads([&](const std::wstring& script) { scripts.push_back(script); });
    EXPECT_EQ(lumifa::shell::win::on_navigation_starting(&args, downloads), S_OK);
    EXPECT_EQ(args.cancelled == FALSE, c.stays);
    // An address such as https: is cancelled and nothing more. Page data is cancelled too, but
    // leaves exactly one script behind to save it.
    const bool page_data = std::string_view(c.uri).starts_with("data:") || std::string_view(c.uri).starts_with("blob:");
    EXPECT_EQ(scripts.size(), page_data ? 1U : 0U) << "only data a page made itself is clicked again as a download";
  }
}

// Linux saves a page's blob: or data: navigation through the save dialog; WebView2 downloads it
// once it is a link with a download name, clicked in the top document.
TEST(Navigation, DataAPageMadeIsClickedAgainAsADownloadOnce) {
  std::vector<std::wstring> scripts;
  lumifa::shell::win::PageDataDownloads downloads([&](const std::wstring& script) { scripts.push_back(script); });
  // The arguments are new each time while `downloads` is shared, so any memory between navigations
  // is in `downloads`. The navigation must be cancelled in every case, whether it leads to a click
  // or is dropped.
  const auto navigate = [&](const char* uri) {
    NavigationArgs args;
    args.uri = uri;
    lumifa::shell::win::on_navigation_starting(&args, downloads);
    EXPECT_EQ(args.cancelled, TRUE);
  };
  // Only this fragment is pinned, so the script around it may change. An empty `download`
  // attribute makes the link a download without suggesting a name.
  const wchar_t* const quoted_blob = L"link.href = \"blob:lumifa://localhost/6f1c\"; link.download = ''; link.click();";

  navigate("blob:lumifa://localhost/6f1c");
  ASSERT_EQ(scripts.size(), 1U);
  EXPECT_NE(scripts[0].find(quoted_blob), std::wstring::npos) << lumifa::platform::to_utf8(scripts[0]);
  // Tells `downloads` that the click worked and clears its memory of the URI. Without this call
  // the next navigation to the same URI would be taken for the failed click coming back, and
  // dropped.
  downloads.download_started();
  navigate("blob:lumifa://localhost/6f1c");  // the same data saved a second time
  EXPECT_EQ(scripts.size(), 2U);

  // A click that comes back as a navigation (the engine would not download it) is dropped.
  navigate("blob:lumifa://localhost/6f1c");
  // The second click was never followed by `download_started`, so this navigation counts as its
  // return: still 2 scripts.
  EXPECT_EQ(scripts.size(), 2U);
  // The drop used up the memory, so the same URI now counts as a new request and gives script
  // number 3.
  navigate("blob:lumifa://localhost/6f1c");
  EXPECT_EQ(scripts.size(), 3U) << "only one return is dropped; a later navigation is a new request";

  // Whatever the URI holds stays inside the script's string literal.
  navigate("data:text/plain,\");alert(1);(\"\u2028\n");
  // The third click is still unconfirmed here, yet this navigation is not dropped: the memory
  // applies to one URI, not to whatever comes next.
  ASSERT_EQ(scripts.size(), 4U);
  // Each quote gains a backslash, and the newline and U+2028 become escapes. U+2028 matters
  // because older JavaScript treats it as a line end, which would break the string literal.
  EXPECT_NE(scripts[3].find(L"link.href = \"data:text/plain,\\\");alert(1);(\\\"\\u2028\\n\";"), std::wstring::npos)
      << lumifa::platform::to_utf8(scripts[3]);
}

class NewWindowArgs : public FakeICoreWebView2NewWindowRequestedEventArgs {
 public:
  std::string uri;
  // If `handled` stayed FALSE, WebView2 would open a window of its own.
  BOOL user = FALSE, handled = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return give(uri, out); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* out) override {
    *out = user;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
};

TEST(Navigation, GrantsNoNewWindowAndSendsUsersWebLinksOutside) {
  // Two conditions must both hold before a link goes outside: the user clicked it, and its scheme
  // is one of http, https, mailto or tel. The popup row fails the first; the file:, javascript:
  // and ms-settings: rows fail the second.
  struct Case {
    const char* uri;
    bool user;
    bool outside;
  } cases[] = {
      {"https://example.com/paper", true, true},
      {"http://example.com/", true, true},
      {"mailto:teacher@example.com", true, true},
      {"tel:+861012345678", true, true},
      {"https://example.com/popup", false, false},  // a script's window.open, not the user's click
      {"lumifa://localhost/index.html", true, false},
      {"lumifa://localhostevil/", true, false},
      {"file:///C:/Windows/System32/cmd.exe", true, false},
      {"javascript:alert(1)", true, false},
      {"ms-settings:privacy", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    NewWindowArgs args;
    args.uri = c.uri;
    args.user = c.user;
    std::vector<std::string> opened;
    EXPECT_EQ(lumifa::shell::win::on_new_window(&args, [&](const std::string& uri) { opened.push_back(uri); }), S_OK);
    // TRUE even when the link goes outside; otherwise it would open in the system's program and in
    // a new window as well.
    EXPECT_EQ(args.handled, TRUE);
    EXPECT_EQ(opened, c.outside ? std::vector<std::string>{c.uri} : std::vector<std::string>{});
  }
}

// --- The context menu ---------------------------------------------------------------------------

class MenuTarget : public FakeICoreWebView2ContextMenuTarget {
 public:
  BOOL editable = FALSE;
  HRESULT STDMETHODCALLTYPE get_IsEditable(BOOL* out) override {
    *out = editable;
    return S_OK;
  }
};

class MenuArgs : public FakeICoreWebView2ContextMenuRequestedEventArgs {
 public:
  // Not owned; the test's targets must outlive the arguments. Null makes the getter below fail,
  // which plays an event whose target cannot be read.
  MenuTarget* target = nullptr;
  BOOL handled = FALSE;
  HRESULT STDMETHODCALLTYPE get_ContextMenuTarget(ICoreWebView2ContextMenuTarget** out) override {
    if (!target) return E_FAIL;
    target->AddRef();
    *out = target;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
};

// When the target cannot be read the menu is suppressed, not shown, and the handler still returns
// S_OK.
TEST(ContextMenu, ShowsOnlyOnEditableTargets) {
  MenuTarget field, picture;
  field.editable = TRUE;
  struct Case {
    const char* what;
    MenuTarget* target;
    bool menu;
  } cases[] = {{"a text field", &field, true}, {"a picture", &picture, false}, {"no target", nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MenuArgs args;
    args.target = c.target;
    EXPECT_EQ(lumifa::shell::win::on_context_menu(&args), S_OK);
    // The flag works the other way round: `handled` TRUE means the engine shows no menu, so a
    // visible menu is one the handler left alone.
    EXPECT_EQ(args.handled == FALSE, c.menu);
  }
}

// --- The bridge ----------------------------------------------------------------------------------

class MessageArgs : public FakeICoreWebView2WebMessageReceivedEventArgs {
 public:
  // The default sender is the catalogue's page, so a test that varies only the text already passes
  // the sender check.
  std::string source = "lumifa://localhost/index.html", text;
  bool is_string = true;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return give(source, out); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    // Plays a page that posts an object instead of a string: the engine then reports E_INVALIDARG
    // and gives no text.
    if (!is_string) {
      *out = nullptr;
      return E_INVALIDARG;
    }
    return give(text, out);
  }
};

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

TEST(Bridge, AcceptsTheCataloguesRequestsWithTheToken) {
  MessageArgs args;
  // A message is a decimal number, one space and then the JSON request. The non-ASCII key goes
  // through UTF-16 and back, so a faulty conversion would show in `args`.
  args.text = std::string("7 {\"token\":\"") + kToken + "\",\"cmd\":\"get_prefs\",\"args\":{\"名\":1}}";
  const auto message = lumifa::shell::win::read_bridge_message(&args, kToken, "index.html");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->number, 7);
  // `request` holds either a parsed request or the text of a refusal; `get_if` returns null when
  // it holds the other one.
  const auto* request = std::get_if<lumifa::ipc::Request>(&message->request);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->cmd, "get_prefs");
  EXPECT_EQ(request->args, (lumifa::ipc::Json{{"名", 1}}));
}

TEST(Bridge, RefusesWrongSendersAndTokens) {
  const std::string good = std::string("{\"token\":\"") + kToken + "\",\"cmd\":\"get_prefs\"}";
  // The first five rows send a valid body from a wrong sender, the last three a wrong token from
  // the right sender, so each row can fail for one reason only. The wrong token differs just in
  // its last character, which a comparison that stops early would miss.
  struct Case {
    const char* why;
    std::string source, body;
  } cases[] = {
      {"an origin that only starts like ours", "lumifa://localhostevil/index.html", good},
      {"a web page", "https://example.com/index.html", good},
      {"a module document as the top document", "lumifa://localhost/animations/clock.html", good},
      {"the modules' origin", "lumifa://modules/index.html", good},
      {"about:blank", "about:blank", good},
      {"no token", "lumifa://localhost/index.html", "{\"cmd\":\"get_prefs\"}"},
      {"a wrong token", "lumifa://localhost/index.html",
       "{\"token\":\"0123456789abcdef0123456789abcdee\",\"cmd\":\"get_prefs\"}"},
      {"the token's prefix", "lumifa://localhost/index.html", "{\"token\":\"0123456789abcdef\",\"cmd\":\"get_prefs\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    MessageArgs args;
    args.source = c.source;
    args.text = "3 " + c.body;
    const auto message = lumifa::shell::win::read_bridge_message(&args, kToken, "index.html");
    ASSERT_TRUE(message);
    // A refused message keeps its number, so the page's waiting call number 3 can still be
    // answered.
    EXPECT_EQ(message->number, 3);
    const auto* refusal = std::get_if<std::string>(&message->request);
    ASSERT_NE(refusal, nullptr);
    // Every refusal reads the same, so the sender does not learn whether its origin or its token
    // was wrong.
    EXPECT_EQ(*refusal, "request refused");
  }
}

TEST(Bridge, IgnoresMessagesItCannotAnswer) {
  const std::string body = std::string("{\"token\":\"") + kToken + "\",\"cmd\":\"get_prefs\"}";
  // Without a usable number no reply could be addressed, so these give nothing at all instead of a
  // refusal. The number must come first, be positive and consist of digits followed by a space and
  // a body. Sixteen digits are too many, although the value would fit in 64 bits.
  for (const std::string& text :
       {body, "x " + body, "0 " + body, "-1 " + body, " 1 " + body, "1234567890123456 " + body, std::string("12")}) {
    SCOPED_TRACE(text);
    MessageArgs args;
    args.text = text;
    EXPECT_FALSE(lumifa::shell::win::read_bridge_message(&args, kToken, "index.html"));
  }
  MessageArgs object;
  object.is_string = false;
  EXPECT_FALSE(lumifa::shell::win::read_bridge_message(&object, kToken, "index.html"));
}

TEST(Bridge, ScriptCarriesTheTokenAndGuardsTheTopDocument) {
  const std::string script = lumifa::shell::win::bridge_script(kToken);
  EXPECT_NE(script.find(std::string("(\"") + kToken + "\");"), std::string::npos);
  // `rfind` with position 0 matches only at the very start, so the guard has to come before
  // everything else in the script. It keeps the script idle in frames and on other origins.
  EXPECT_EQ(script.rfind("if (window === window.top && window.location.origin === 'lumifa://localhost') {", 0), 0u);
  EXPECT_NE(script.find("__SHELL_INTERNALS__"), std::string::npos);
  // The reply is JSON already and is placed in the answer as it is; quoting it as a string would
  // make the page parse it twice.
  EXPECT_EQ(lumifa::shell::win::bridge_answer(12, R"({"ok":true,"value":null})"),
            R"({"id":12,"reply":{"ok":true,"value":null}})");
}

// --- Downloads -----------------------------------------------------------------------------------

class Download : public FakeICoreWebView2DownloadOperation {
 public:
  // Holds a reference to the one registered handler; a second registration would replace the
  // first. Empty again after removal, whatever token is passed.
  ComPtr<ICoreWebView2StateChangedEventHandler> listener;
  COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
  COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON reason = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE;
  HRESULT STDMETHODCALLTYPE add_StateChanged(ICoreWebView2StateChangedEventHandler* handler,
                                             EventRegistrationToken*) override {
    listener = ComPtr<ICoreWebView2StateChangedEventHandler>(handler);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE remove_StateChanged(EventRegistrationToken) override {
    listener = {};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_State(COREWEBVIEW2_DOWNLOAD_STATE* out) override {
    *out = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_InterruptReason(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON* out) override {
    *out = reason;
    return S_OK;
  }
  // Plays the engine ending the download. A handler must be registered before this is called.
  void finish(COREWEBVIEW2_DOWNLOAD_STATE end,
              COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON why = COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_NONE) {
    // Set before the handler runs, because it reads both values back through the getters.
    state = end;
    reason = why;
    // The handler may unregister itself while it runs, which empties `listener`. This copy keeps a
    // reference so that it is not destroyed in the middle of its own call.
    auto keep = listener;
    keep->Invoke(this, nullptr);
  }
};

class Deferral : public FakeICoreWebView2Deferral {
 public:
  bool completed = false;
  HRESULT STDMETHODCALLTYPE Complete() override {
    completed = true;
    return S_OK;
  }
};

// The shell's "after this event" queue: tasks wait until the test runs them.
struct Later {
  std::vector<std::function<void()>> tasks;
  lumifa::shell::win::Later queue() {
    return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
  }
  void run() {
    // The tasks are moved out before the first one runs, so a task may queue another without
    // disturbing the loop; the new one waits for the next `run`.
    for (auto& task : std::exchange(tasks, {})) task();
  }
};

class DownloadArgs : public FakeICoreWebView2DownloadStartingEventArgs {
 public:
  // `proposed` is the path the engine offers and `result` the one the handler puts back; `result`
  // stays empty if it never does.
  std::string proposed, result;
  BOOL cancelled = FALSE, handled = FALSE;
  Download operation;
  Deferral deferral;
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** out) override {
    deferral.AddRef();
    *out = &deferral;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResultFilePath(LPWSTR* out) override { return give(proposed, out); }
  HRESULT STDMETHODCALLTYPE put_ResultFilePath(LPCWSTR path) override {
    result = utf8(path);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DownloadOperation(ICoreWebView2DownloadOperation** out) override {
    operation.AddRef();
    *out = &operation;
    return S_OK;
  }
};

// Follows one download through its three stages: the event returns with a deferral open, the
// queued task shows the dialog and completes the deferral, and the end of the download sends the
// report.
TEST(Downloads, GoWhereTheSaveDialogSaysAndReportTheOutcome) {
  DownloadArgs args;
  args.proposed = "C:\\Users\\张 老师\\Downloads\\相图.png";
  std::vector<SaveDialogRequest> asked;
  std::vector<lumifa::ipc::Json> reports;
  const auto chosen = std::filesystem::path(L"D:\\课件\\相图 2.png");
  Later later;
  ASSERT_EQ(lumifa::shell::win::on_download_starting(
                &args, later.queue(),
                [&](const SaveDialogRequest& request) {
                  asked.push_back(request);
                  return std::optional(chosen);
                },
                [&](const lumifa::ipc::Json& outcome) { reports.push_back(outcome); }),
            S_OK);
  // The dialog waits until the event has returned, under its deferral.
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(args.deferral.completed);
  // Everything up to here happened inside the event; the dialog and the answers to the engine come
  // from this run.
  later.run();
  EXPECT_TRUE(args.deferral.completed);
  ASSERT_EQ(asked.size(), 1u);
  // The dialog gets only the last part of the proposed path, and the extension without its dot.
  EXPECT_EQ(asked[0].suggested_name, "相图.png");
  EXPECT_EQ(asked[0].extensions, std::vector<std::string>{"png"});
  EXPECT_EQ(args.result, "D:\\课件\\相图 2.png");
  // TRUE keeps the engine's own download window from appearing beside the shell's dialog.
  EXPECT_EQ(args.handled, TRUE);
  EXPECT_EQ(args.cancelled, FALSE);
  EXPECT_TRUE(reports.empty());  // not before it has ended
  args.operation.finish(COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED);
  ASSERT_EQ(reports.size(), 1u);
  // `name` remains the suggested name while `path` is the chosen file, so the two differ when the
  // user renames it.
  EXPECT_EQ(reports[0],
            (lumifa::ipc::Json{{"name", "相图.png"}, {"status", "saved"}, {"path", "D:\\课件\\相图 2.png"}}));
  // The handler has unregistered itself after the final state, so the operation no longer keeps it
  // alive.
  EXPECT_FALSE(args.operation.listener);
}

TEST(Downloads, ACancelledDialogCancelsAndAnInterruptedDownloadFails) {
  DownloadArgs cancelled;
  cancelled.proposed = "C:\\Downloads\\notes.txt";
  std::vector<lumifa::ipc::Json> reports;
  std::vector<SaveDialogRequest> asked;
  Later later;
  lumifa::shell::win::on_download_starting(
      &cancelled, later.queue(),
      [&](const SaveDialogRequest& r) {
        asked.push_back(r);
        // An empty optional means that the user closed the dialog without choosing a file.
        return std::optional<std::filesystem::path>();
      },
      [&](const lumifa::ipc::Json& outcome) { reports.push_back(outcome); });
  later.run();
  // A cancelled dialog must complete the deferral too, or the engine would go on waiting for an
  // answer.
  EXPECT_TRUE(cancelled.deferral.completed);
  EXPECT_EQ(cancelled.cancelled, TRUE);
  // A .txt name yields no extension for the dialog, unlike the .png above, so not every extension
  // is passed on.
  EXPECT_TRUE(asked.at(0).extensions.empty());
  // Reported straight from the queued task, without any state change of the operation, and with no
  // `path` since nothing was saved.
  EXPECT_EQ(reports.at(0), (lumifa::ipc::Json{{"name", "notes.txt"}, {"status", "cancelled"}}));

  DownloadArgs cut;
  cut.proposed = "C:\\Downloads\\data.csv";
  reports.clear();
  lumifa::shell::win::on_download_starting(
      &cut, later.queue(),
      [](const SaveDialogRequest&) { return std::optional(std::filesystem::path(L"C:\\x\\data.csv")); },
      [&](const lumifa::ipc::Json& outcome) { reports.push_back(outcome); });
  later.run();
  // Here the dialog did choose a file, so the failure comes only from how the operation ends.
  cut.operation.finish(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED, COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0]["status"], "failed");
  // Only the presence of an error text is checked, so its wording is free.
  EXPECT_TRUE(reports[0].contains("error"));
}

TEST(Downloads, APagesSuggestionIsOnlyEverAFileName) {
  // A proposed name is cut to what follows the last backslash, so `..\..\Start Menu\evil.lnk`
  // becomes `evil.lnk`. Spaces and dots alone leave nothing, and `download` takes their place.
  // U+202E reverses the text after it on screen, so `gnp.exe` would be shown as `exe.png`; it is
  // removed and the real ending becomes visible.
  struct Case {
    const char* proposed;
    const char* name;
  } cases[] = {
      {"C:\\Users\\t\\Downloads\\..\\..\\Start Menu\\evil.lnk", "evil.lnk"},
      {"C:\\Users\\t\\Downloads\\ .. ", "download"},
      {"", "download"},
      {"C:\\Users\\t\\Downloads\\报告\u202Egnp.exe", "报告gnp.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proposed);
    DownloadArgs args;
    args.proposed = c.proposed;
    std::string suggested;
    Later later;
    lumifa::shell::win::on_download_starting(
        &args, later.queue(),
        [&](const SaveDialogRequest& r) {
          // Only the suggestion matters here, so the dialog is answered as cancelled and no
          // download has to be finished.
          suggested = r.suggested_name;
          return std::optional<std::filesystem::path>();
        },
        [](const lumifa::ipc::Json&) {});
    later.run();
    EXPECT_EQ(suggested, c.name);
  }
}

}  // namespace
