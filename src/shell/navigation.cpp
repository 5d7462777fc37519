/*
 * Classifies URIs by plain text comparison and turns a navigation into a verdict. content_request
 * matches a URI against the two origins, and is_app_origin, decide_navigation and
 * may_be_top_document build on it. The path it returns is a view into the caller's URI, so it is
 * valid only as long as that text.
 */
#include "shell/navigation.hpp"

#include <cctype>
#include <string>
#include <utility>

namespace lumifa::shell {
namespace {

// The URI's scheme in lower case, or "" when it has none (RFC 3986: a letter, then letters,
// digits, "+", "-" or ".", up to the colon).
std::string scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(uri[0]))) return "";
  std::string scheme;
  for (const char c : uri.substr(0, colon)) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return "";
    scheme += static_cast<char>(std::tolower(u));
  }
  return scheme;
}

}  // namespace

std::optional<ContentRequest> content_request(std::string_view uri) {
  for (const auto& [origin, host] :
       {std::pair{kOrigin, content::Host::catalogue}, std::pair{kModuleOrigin, content::Host::modules}}) {
    if (uri.substr(0, origin.size()) != origin) continue;
    const std::string_view path = uri.substr(origin.size());
    if (path.empty() || path[0] == '/') return ContentRequest{host, path};
  }
  return std::nullopt;
}

bool is_app_origin(std::string_view uri) { return content_request(uri).has_value(); }

NavigationVerdict decide_navigation(const NavigationRequest& request) {
  if (request.response) return NavigationVerdict::allow;
  const std::string scheme = scheme_of(request.uri);
  if (scheme == "blob" || scheme == "data") return NavigationVerdict::download;
  const bool inside = is_app_origin(request.uri) || request.uri == "about:blank" || request.uri == "about:srcdoc";
  if (inside) return request.new_window ? NavigationVerdict::refuse : NavigationVerdict::allow;
  const bool leaves = request.new_window || request.ctrl_or_shift;
  const bool external = scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
  // A primary Ctrl click on an https link opens outside; the same click with Alt held, or a plain
  // one that asks for no new window, is refused.
  if (request.link_click && request.primary_button && !request.alt_meta_or_super && leaves && external)
    return NavigationVerdict::open_outside;
  return NavigationVerdict::refuse;
}

bool may_be_top_document(std::string_view uri, std::string_view document) {
  const auto request = content_request(uri);
  if (!request || request->host != content::Host::catalogue) return false;
  const std::string_view path = request->path.substr(0, request->path.find_first_of("?#"));
  // "/index.html?x#y" was cut to "/index.html", 11 characters against 10 + 1 for "index.html". The
  // size test comes first, so path[0] is not read from an empty path.
  return path.size() == document.size() + 1 && path[0] == '/' && path.substr(1) == document;
}

}  // namespace lumifa::shell
