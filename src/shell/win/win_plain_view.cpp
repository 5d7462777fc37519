#include "shell/win/win_plain_view.hpp"

#include <cstdio>
#include <iostream>
#include <thread>

namespace lumifa::shell::win {
namespace {

void write_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

bool plain_view_requested() {
  wchar_t value[4] = {};
  return GetEnvironmentVariableW(L"LUMIFA_TEST_PLAIN_VIEW", value, 4) == 1 && value[0] == L'1';
}

PlainView::PlainView(HWND parent, Post post, Handle handle) {
  window_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_GRAYRECT, 0, 0, 0, 0, parent, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // Detached: a blocking read of the standard input cannot be interrupted; the process ends it.
  std::thread([post = std::move(post), handle = std::move(handle)] {
    std::string line;
    while (std::getline(std::cin, line)) {
      ipc::Request request;
      try {
        const auto message = ipc::Json::parse(line);
        request = {message.at("cmd").get<std::string>(), message.value("args", ipc::Json::object())};
      } catch (const std::exception& error) {
        write_line(std::string("unreadable request: ") + error.what());
        continue;
      }
      post([handle, request = std::move(request)]() mutable {
        handle(std::move(request), [](const std::string& envelope) { write_line("reply " + envelope); });
      });
    }
  }).detach();
}

PlainView::~PlainView() { DestroyWindow(window_); }

void PlainView::place(const RECT& bounds) {
  MoveWindow(window_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}

void PlainView::event(std::string_view name, const std::string& payload_json) {
  write_line("event " + std::string(name) + " " + payload_json);
}

}  // namespace lumifa::shell::win
