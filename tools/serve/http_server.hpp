// A small HTTP/1.1 server for previewing content: GET and HEAD only, keep-alive and pipelined
// requests, one thread with non-blocking sockets, and hard limits on everything a client can
// hold (connections, request size, idle and stalled time), so no client can starve another.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumifa::serve {

/// What the server answers to one request.
struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // Content-Type included
  std::shared_ptr<const std::string> body;
};

/// Answers a request target (path with query, as the client sent it) made to `host` (the Host
/// header's value, "" without one).
using Handler = std::function<Reply(std::string_view target, std::string_view host)>;

struct Limits {
  std::size_t connections = 512;           // open at once; past it a new one closes the stalest
  std::size_t request_head = 16 * 1024;    // request line plus headers, in bytes
  std::chrono::milliseconds idle{10'000};  // without a whole request, or without write progress
};

/// Listens on 127.0.0.1 at `port` (0: a free port); returns the port, or -1 when it cannot.
class HttpServer {
 public:
  HttpServer(Handler handler, Limits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  int listen(int port);
  /// Serves until the process ends.
  [[noreturn]] void run();

 private:
  struct Connection;
  void accept_all();
  void read_from(Connection& c);
  /// Answers the next whole request received, if any; false when there was none to answer.
  bool answer_next(Connection& c);
  void write_to(Connection& c);
  void queue(Connection& c, int status, std::string_view reason, const Reply& reply, bool head_only, bool close);
  void fail(Connection& c, int status, std::string_view reason);

  Handler handler_;
  Limits limits_;
  int listener_ = -1;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace lumifa::serve
