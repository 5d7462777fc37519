// Where the window's pages may go: what stays inside the application, what is handed to the
// system's default handler, what is saved as a download and what is refused; and which document
// may be the window's top document.
#pragma once

#include <optional>
#include <string_view>

#include "content/content.hpp"

namespace lumifa::shell {

/// The application's own origin: the catalogue, the window's only top document, and its files.
inline constexpr std::string_view kOrigin = "lumifa://localhost";

/// The origin of the module documents, shown only in the catalogue's stage frames: another host
/// of the same scheme, so the engine keeps a module's scripts away from the catalogue's objects,
/// its bridge and its storage.
inline constexpr std::string_view kModuleOrigin = "lumifa://modules";

inline constexpr content::Origins kOrigins{.catalogue = kOrigin, .modules = kModuleOrigin};

/// One request to the application's content: the origin it was made to and the path after it
/// (with query and fragment).
struct ContentRequest {
  content::Host host;
  std::string_view path;
};

/// Returns the request `uri` makes to the application's content, or nothing for a URI of
/// another origin.
std::optional<ContentRequest> content_request(std::string_view uri);

/// Tells whether a URI belongs to one of the application's origins.
bool is_app_origin(std::string_view uri);

/// One navigation the web view asks about, in the terms of the pointer and keys that made it.
struct NavigationRequest {
  std::string_view uri;
  bool new_window = false;  // the page asked for a new window (target=_blank, window.open)
  bool link_click = false;  // the user clicked a link
  bool primary_button = false;
  bool ctrl_or_shift = false;
  bool alt_meta_or_super = false;
  bool response = false;  // a decision about a response already on its way, not a navigation
};

enum class NavigationVerdict {
  allow,         // the view goes on
  download,      // data the page made itself (blob:, data:): saved through the save dialog
  refuse,        // nothing happens
  open_outside,  // nothing happens here; the system's default handler opens the URI
};

/// Keeps every page on the application's origins (and the empty about:blank and about:srcdoc
/// documents frames use). A plain primary click on a web, mail or phone link that asks for a new
/// window (or is made with Ctrl or Shift) opens it outside; data a page made itself is never shown
/// as a page but saved; everything else is refused. Responses are left to the view.
NavigationVerdict decide_navigation(const NavigationRequest& request);

/// Tells whether `uri` may be the window's top document: only the catalogue's own document
/// (`document`, relative to the origin, with any query or fragment). Any other document there
/// (a module document, a script, about:blank) would take the window's controls away; the shell
/// loads the catalogue instead.
bool may_be_top_document(std::string_view uri, std::string_view document = "index.html");

}  // namespace lumifa::shell
