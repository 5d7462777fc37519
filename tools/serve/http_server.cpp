/*
 * Answers GET and HEAD requests over HTTP/1.x on the loopback interface, with one poll loop over
 * non-blocking sockets and no extra threads. Received bytes collect in a connection's buffer, from
 * which answer_next cuts one request head at a time, parses it and passes it to the handler; the
 * reply is then sent as far as the socket takes it, and the rest waits for the next writable
 * event. A connection carries one answer at a time, so pipelined requests are answered in order.
 * listen has to succeed before run, which loops without returning.
 */
#include "http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>

namespace lumifa::serve {
namespace {

using Clock = std::chrono::steady_clock;

// Adds the flag to those already set. The listener needs it because accept_all accepts until the
// call fails, and a blocking socket would hold the whole loop there.
bool set_nonblocking(int fd) { return fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0; }

// Ignores ASCII case by setting bit 0x20 on both sides: 'H' (0x48) becomes 0x68, which is 'h'.
bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One parsed request head.
struct Request {
  // These views point into the head given to parse, so that string has to outlive the request.
  std::string_view method, target, version;
  std::string_view host;  // the Host header, "" without one
  bool close = false;     // the client asked to end the connection after this answer
  bool has_body = false;  // a body this server does not take
};

// Parses "METHOD target HTTP/1.x" and the header lines; false when it is not a request.
bool parse(std::string_view head, Request& request) {
  const auto line_end = head.find("\r\n");
  const std::string_view line = head.substr(0, line_end);
  // The target is what lies between the first and the last space: in "GET /a HTTP/1.1" they are at
  // 3 and 6, which leaves "/a". With a single space both are equal and the line is refused.
  const auto first = line.find(' '), last = line.rfind(' ');
  if (first == std::string_view::npos || first == last) return false;
  request.method = line.substr(0, first);
  request.target = line.substr(first + 1, last - first - 1);
  request.version = line.substr(last + 1);
  if (request.target.empty() || (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")) return false;
  // The version sets the default, 1.1 staying open and 1.0 closing; a Connection header of exactly
  // "close" or "keep-alive" overrides it.
  bool keep_alive = request.version == "HTTP/1.1";
  for (auto rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2); !rest.empty();) {
    // The head arrives without its closing blank line, so the last header has no line end; rest
    // then becomes empty and the loop stops.
    const auto end = rest.find("\r\n");
    const std::string_view header = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    const auto colon = header.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view name = header.substr(0, colon), value = trim(header.substr(colon + 1));
    if (iequals(name, "Host")) {
      request.host = value;
    } else if (iequals(name, "Connection")) {
      if (iequals(value, "close")) keep_alive = false;
      if (iequals(value, "keep-alive")) keep_alive = true;
    } else if (iequals(name, "Transfer-Encoding") || (iequals(name, "Content-Length") && value != "0")) {
      request.has_body = true;
    }
  }
  request.close = !keep_alive;
  return true;
}

}  // namespace

// Dropping a Connection does not close its socket: code that removes one from connections_ must
// also close fd.
struct HttpServer::Connection {
  int fd;
  std::string in;  // received bytes not yet answered
  // The answer being sent: its head, then the body from `sent_body` on.
  std::string out_head;
  std::shared_ptr<const std::string> out_body;
  std::size_t sent_head = 0, sent_body = 0;
  bool close_after = false;  // end the connection once the answer is out
  bool eof = false;          // the client sent all it will send
  bool closed = false;
  Clock::time_point deadline;

  bool sending() const { return sent_head < out_head.size() || (out_body && sent_body < out_body->size()); }
};

HttpServer::HttpServer(Handler handler, Limits limits) : handler_(std::move(handler)), limits_(limits) {
  // Writing to a client that has gone would otherwise end the process; this way send reports an
  // error. The setting applies to the whole process.
  std::signal(SIGPIPE, SIG_IGN);
}

HttpServer::~HttpServer() {
  for (const auto& c : connections_) close(c->fd);
  if (listener_ >= 0) close(listener_);
}

// Returns the port in use, or -1 on failure. With port 0 the system picks a free one, which
// getsockname then reports.
int HttpServer::listen(int port) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return -1;
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 128) != 0 ||
      !set_nonblocking(listener_) || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return -1;
  return ntohs(address.sin_port);
}

void HttpServer::run() {
  std::vector<pollfd> polled;
  for (;;) {
    polled.clear();
    polled.push_back({listener_, POLLIN, 0});
    for (const auto& c : connections_) {
      // While an answer is going out, the next pipelined request waits in the socket.
      polled.push_back({c->fd, static_cast<short>(c->sending() ? POLLOUT : POLLIN), 0});
    }
    // The timeout wakes the loop four times a second even without traffic, so that expired
    // deadlines are noticed.
    poll(polled.data(), polled.size(), 250);

    // Entry 0 of polled is the listener, so connection i has entry i + 1. Connections are
    // therefore removed and accepted only after this loop, which keeps both lists aligned.
    for (std::size_t i = 0; i < connections_.size(); ++i) {
      Connection& c = *connections_[i];
      const short events = polled[i + 1].revents;
      if (events & (POLLERR | POLLNVAL)) c.closed = true;
      if (!c.closed && (events & POLLOUT)) write_to(c);
      if (!c.closed && (events & (POLLIN | POLLHUP)) && !c.sending()) read_from(c);
      // Runs without a new event too: requests already buffered behind a finished answer would not
      // make the socket readable again.
      while (!c.closed && !c.sending() && answer_next(c)) {
      }
      if (!c.closed && Clock::now() > c.deadline) c.closed = true;  // idle, or a reader that stopped reading
    }
    std::erase_if(connections_, [](const std::unique_ptr<Connection>& c) {
      if (c->closed) close(c->fd);
      return c->closed;
    });
    if (polled[0].revents & POLLIN) accept_all();
  }
}

void HttpServer::accept_all() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // At the limit the connection that has gone longest without progress (its deadline is the
    // earliest: an idle keep-alive, a request that never ends, a reader that stopped) makes
    // room, so a new client is answered at once rather than when that one times out.
    if (connections_.size() >= limits_.connections) {
      const auto stalest = std::min_element(connections_.begin(), connections_.end(),
                                            [](const auto& a, const auto& b) { return a->deadline < b->deadline; });
      close((*stalest)->fd);
      connections_.erase(stalest);
    }
    const int yes = 1;
    // Head and body go out in separate sends; without this a small body could be held back until
    // the client acknowledges the head.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->deadline = Clock::now() + limits_.idle;
    connections_.push_back(std::move(c));
  }
}

// Reads until the socket is empty or the buffer passes the head limit, which it can exceed by up
// to one chunk. Receiving does not move the deadline, so a request sent in drips still runs out of
// time.
void HttpServer::read_from(Connection& c) {
  char chunk[16 * 1024];
  for (;;) {
    const ssize_t n = recv(c.fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      c.in.append(chunk, static_cast<std::size_t>(n));
      if (c.in.size() > limits_.request_head) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) c.eof = true;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) c.closed = true;
    break;
  }
}

bool HttpServer::answer_next(Connection& c) {
  const auto end = c.in.find("\r\n\r\n");
  // After end of input, complete requests still in the buffer are answered first; the connection
  // closes once none is left.
  if (c.close_after || (end == std::string::npos && c.eof)) {
    c.closed = true;
    return false;
  }
  if (end == std::string::npos) {
    if (c.in.size() <= limits_.request_head) return false;
    // A line that long is the target's; otherwise the headers are.
    const bool line = c.in.find("\r\n") == std::string::npos;
    fail(c, line ? 414 : 431, line ? "URI Too Long" : "Request Header Fields Too Large");
    return true;
  }
  Request request;
  const std::string head = c.in.substr(0, end);
  // The head was copied out first, because erasing moves the bytes that the views would point to.
  c.in.erase(0, end + 4);
  const bool valid = parse(head, request);
  const bool head_only = valid && request.method == "HEAD";
  // A whole head can arrive in the chunk that passes the limit: with a limit of 8192, one ending
  // at byte 9000 is found complete and still refused.
  if (end + 4 > limits_.request_head) {
    fail(c, 431, "Request Header Fields Too Large");
  } else if (!valid) {
    fail(c, 400, "Bad Request");
  } else if (request.has_body) {
    fail(c, 413, "Content Too Large");
  } else if (!head_only && request.method != "GET") {
    fail(c, 405, "Method Not Allowed");
  } else {
    // Runs on the loop's own thread, so the other connections wait until the handler returns.
    const Reply reply = handler_(request.target, request.host);
    queue(c, reply.status, reply.status == 200 ? "OK" : "Not Found", reply, head_only, request.close);
  }
  return true;
}

void HttpServer::queue(Connection& c, int status, std::string_view reason, const Reply& reply, bool head_only,
                       bool close) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) + "\r\n";
  for (const auto& [name, value] : reply.headers) head.append(name).append(": ").append(value).append("\r\n");
  // HEAD gets the length of the body that GET would send, although the body itself is left out
  // below.
  head += "Content-Length: " + std::to_string(reply.body ? reply.body->size() : 0) + "\r\n";
  head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  c.out_head = std::move(head);
  c.out_body = head_only ? nullptr : reply.body;
  c.sent_head = c.sent_body = 0;
  c.close_after = close;
  c.deadline = Clock::now() + limits_.idle;
  write_to(c);
}

void HttpServer::fail(Connection& c, int status, std::string_view reason) {
  // Whatever follows a refused request may be its body or the rest of its head, so it is dropped
  // rather than read as a new request, and the connection closes after the answer.
  c.in.clear();
  Reply reply{status, {{"Content-Type", "text/plain; charset=utf-8"}}, std::make_shared<const std::string>(reason)};
  queue(c, status, reason, reply, false, true);
}

void HttpServer::write_to(Connection& c) {
  while (c.sending()) {
    const bool in_head = c.sent_head < c.out_head.size();
    const char* data = in_head ? c.out_head.data() + c.sent_head : c.out_body->data() + c.sent_body;
    const std::size_t size = in_head ? c.out_head.size() - c.sent_head : c.out_body->size() - c.sent_body;
    const ssize_t n = send(c.fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full send buffer is no error: sending() stays true, and run waits for POLLOUT to go on
      // from the same offsets.
      if (errno != EAGAIN && errno != EWOULDBLOCK) c.closed = true;
      return;
    }
    (in_head ? c.sent_head : c.sent_body) += static_cast<std::size_t>(n);
    c.deadline = Clock::now() + limits_.idle;  // progress: the reader is still reading
  }
  // Lets go of the shared body now, so an idle connection does not keep it in memory.
  c.out_body.reset();
}

}  // namespace lumifa::serve
