#include "content/content.hpp"

namespace lumifa::content {
namespace {

constexpr std::string_view kFallback = "/index.html";

std::string_view strip_query_and_fragment(std::string_view url) {
  return url.substr(0, url.find_first_of("?#"));
}

constexpr std::string_view kModulesFolder = "/animations/";

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool is_module_document(std::string_view path) { return path.starts_with(kModulesFolder) && ends_with(path, ".html"); }

// A module document on the catalogue's origin would run its scripts beside the catalogue's
// objects and storage; the modules' origin serves nothing but the modules' folder.
bool serves(Host host, std::string_view path) {
  switch (host) {
    case Host::catalogue: return !is_module_document(path);
    case Host::modules: return path.starts_with(kModulesFolder);
    case Host::preview: return true;
  }
  return false;
}

}  // namespace

std::string content_security_policy(Host host, const Origins& origins) {
  // IPC travels through the web view's script message handlers, not a network endpoint, so
  // connect-src needs nothing beyond the origin itself. frame-src admits blob: so that a
  // module's download link (a navigation of its frame) reaches the host, which saves it as a
  // file and never shows it; it admits no document of the catalogue's own origin, so that no
  // frame can become one.
  std::string policy = "default-src 'self'; connect-src 'self'; font-src 'self' data:; frame-src ";
  if (host == Host::modules) {
    policy += "'self' blob:";
  } else {
    policy.append(origins.modules).append(" blob:");
  }
  policy += "; img-src 'self' blob: data:; script-src 'self' 'unsafe-inline'; style-src 'self' 'unsafe-inline'";
  if (host == Host::modules) policy.append("; frame-ancestors ").append(origins.catalogue);
  return policy;
}

std::string_view media_type_for(std::string_view path) {
  struct Known {
    std::string_view extension, type;
  };
  static constexpr Known kKnown[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".woff2", "font/woff2"},
      {".md", "text/markdown; charset=utf-8"},
      {".json", "application/json"},
  };
  const auto name = path.substr(path.rfind('/') + 1);
  for (const auto& known : kKnown)
    if (ends_with(name, known.extension)) return known.type;
  return "application/octet-stream";
}

Response resolve(const Table& table, Host host, std::string_view url_path, const Origins& origins) {
  const std::string key(strip_query_and_fragment(url_path));
  Response response;
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (!serves(host, candidate)) continue;
    if (auto body = table.find(candidate)) {
      response.path = candidate;
      response.body = std::move(body);
      break;
    }
  }
  if (!response.body && host == Host::modules) {
    response.status = 404;
    response.body = std::make_shared<const std::string>();
  } else if (!response.body) {
    response.path = std::string(kFallback);
    response.body = table.find(kFallback);
    if (!response.body) {
      // A table without the catalogue document is a broken build, not a user error.
      response.status = 404;
      response.body = std::make_shared<const std::string>();
    }
  }
  response.media_type = std::string(media_type_for(response.path));
  response.headers.emplace_back("Content-Type", response.media_type);
  // Built-in files are the same for the whole run: a module opened again takes its shared scripts
  // from the engine's memory cache. A folder's files may be edited meanwhile.
  response.headers.emplace_back("Cache-Control", table.unchanging() ? "max-age=31536000, immutable" : "no-cache");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  if (ends_with(response.path, ".html")) {
    const Host policy = host == Host::preview && is_module_document(response.path) ? Host::modules : host;
    response.headers.emplace_back("Content-Security-Policy", content_security_policy(policy, origins));
  }
  return response;
}

}  // namespace lumifa::content
