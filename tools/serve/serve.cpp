// Serves the Lumifa content on 127.0.0.1 with the host's resolver, media types and headers, so
// the catalogue and the modules can be previewed and tested in an ordinary browser. As in the app,
// the module documents shown in the catalogue's frames come from an origin of their own: the
// same port under the name localhost (http://localhost:N), the catalogue from http://127.0.0.1:N,
// which also opens a module document as a page of its own.
//
// Usage: lumifa-serve [--port N] [--root FOLDER]
//   --port N       port to listen on; 0 (the default) picks a free one
//   --root FOLDER  serve a content folder read live instead of the embedded table
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "content/content.hpp"
#include "http_server.hpp"

namespace {

int usage(std::string_view problem) {
  std::cerr << "lumifa-serve: " << problem << "\nusage: lumifa-serve [--port N] [--root FOLDER]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return usage("missing value after " + std::string(arg));
    const std::string_view value = argv[++i];
    if (arg == "--port") {
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port < 0 || port > 65535)
        return usage("bad port " + std::string(value));
    } else if (arg == "--root") {
      root = value;
    } else {
      return usage("unknown option " + std::string(arg));
    }
  }

  const auto table = root.empty() ? lumifa::content::make_embedded_table() : lumifa::content::make_directory_table(root);
  std::string catalogue, modules;
  lumifa::serve::HttpServer server([&](std::string_view target, std::string_view host) {
    const lumifa::content::Origins origins{.catalogue = catalogue, .modules = modules};
    const bool to_modules = "http://" + std::string(host) == modules;
    using lumifa::content::Host;
    auto response = lumifa::content::resolve(*table, to_modules ? Host::modules : Host::preview, target, origins);
    return lumifa::serve::Reply{response.status, std::move(response.headers), std::move(response.body)};
  });
  const int bound = server.listen(port);
  if (bound < 0) {
    std::cerr << "lumifa-serve: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  catalogue = "http://127.0.0.1:" + std::to_string(bound);
  modules = "http://localhost:" + std::to_string(bound);
  std::cout << "listening on http://127.0.0.1:" << bound << std::endl;
  server.run();
}
