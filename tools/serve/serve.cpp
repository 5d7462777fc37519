// Serves the Lumifa content on 127.0.0.1 with the host's resolver, media types and headers, so
// the catalogue and the modules can be previewed and tested in an ordinary browser.
//
// Usage: lumifa-serve [--port N] [--root FOLDER]
//   --port N       port to listen on; 0 (the default) picks a free one
//   --root FOLDER  serve a content folder read live instead of the embedded table
#include <httplib.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "content/content.hpp"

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
  httplib::Server server;
  server.Get(".*", [&](const httplib::Request& request, httplib::Response& reply) {
    const auto response = lumifa::content::resolve(*table, request.target);
    reply.status = response.status;
    for (const auto& [name, value] : response.headers)
      if (name != "Content-Type") reply.set_header(name, value);
    // A provider with a known length is sent as it is: httplib would otherwise compress every
    // text response on the fly, seconds for a large module document.
    auto body = response.body;
    reply.set_content_provider(body->size(), response.media_type,
                               [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 return sink.write(body->data() + offset, length);
                               });
  });

  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::cerr << "lumifa-serve: cannot listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::cout << "listening on http://127.0.0.1:" << bound << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
