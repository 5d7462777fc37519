#include "content/content.hpp"

namespace lumifa::content {
namespace {

constexpr std::string_view kFallback = "/index.html";

std::string_view strip_query_and_fragment(std::string_view url) {
  return url.substr(0, url.find_first_of("?#"));
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string_view content_security_policy() {
  // IPC travels through the web view's script message handlers, not a network endpoint, so
  // connect-src needs nothing beyond the origin itself. frame-src admits blob: so that a
  // module's download link (a navigation of its frame) reaches the host, which saves it as a
  // file and never shows it.
  return "default-src 'self'; connect-src 'self'; font-src 'self' data:; frame-src 'self' blob:; "
         "img-src 'self' blob: data:; script-src 'self' 'unsafe-inline'; "
         "style-src 'self' 'unsafe-inline'";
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

Response resolve(const Table& table, std::string_view url_path) {
  const std::string key(strip_query_and_fragment(url_path));
  Response response;
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (auto body = table.find(candidate)) {
      response.path = candidate;
      response.body = std::move(body);
      break;
    }
  }
  if (!response.body) {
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
  if (ends_with(response.path, ".html"))
    response.headers.emplace_back("Content-Security-Policy", std::string(content_security_policy()));
  return response;
}

}  // namespace lumifa::content
