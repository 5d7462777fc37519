/*
 * Stands in for the web view with a grey child window and a line protocol on the standard streams.
 * A detached thread parses each input line and hands the work to post, while replies and events
 * leave through write_line. The thread holds its own copies of the callbacks and not the
 * PlainView, so it can outlast the object.
 */
#include "shell/win/win_plain_view.hpp"

#include <cstdio>
#include <iostream>
#include <thread>

namespace lumifa::shell::win {
namespace {

void write_line(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  // Flushed line by line, because a piped stdout is buffered and the reader would otherwise wait
  // for an answer that is still in memory.
  std::fflush(stdout);
}

}  // namespace

bool plain_view_requested() {
  wchar_t value[4] = {};
  // The call returns the length without the terminator when the value fits, so only the exact
  // value "1" passes; "10" returns 2.
  return GetEnvironmentVariableW(L"LUMIFA_TEST_PLAIN_VIEW", value, 4) == 1 && value[0] == L'1';
}

PlainView::PlainView(HWND parent, Post post, Handle handle, FullScreenChanged full_screen) {
  window_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_GRAYRECT, 0, 0, 0, 0, parent, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  // Detached: a blocking read of the standard input cannot be interrupted; the process ends it.
  std::thread([post = std::move(post), handle = std::move(handle), full_screen = std::move(full_screen)] {
    std::string line;
    while (std::getline(std::cin, line)) {
      ipc::Request request;
      try {
        const auto message = ipc::Json::parse(line);
        if (message.contains("full_screen")) {
          post([full_screen, full = message.at("full_screen").get<bool>()] { full_screen(full); });
          continue;
        }
        request = {message.at("cmd").get<std::string>(), message.value("args", ipc::Json::object())};
        std::string refusal;
        if (message.contains("bytes") && !ipc::add_bytes(request.args, message["bytes"], refusal)) {
          write_line("unreadable request: " + refusal);
          continue;
        }
      } catch (const std::exception& error) {
        // A bad line, whether broken JSON or a missing "cmd", is reported and the loop goes on to
        // the next one.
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

Pixels PlainView::picture() const {
  RECT client{};
  GetClientRect(window_, &client);
  Pixels pixels;
  pixels.width = static_cast<UINT>(client.right);
  pixels.height = static_cast<UINT>(client.bottom);
  // Four bytes a pixel, widened to size_t before multiplying: 800 x 600 needs 1,920,000 bytes.
  pixels.bgra.resize(std::size_t{pixels.width} * pixels.height * 4);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(window_);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context, so the old one is
  // put back first.
  SelectObject(memory, old);
  GetDIBits(memory, bitmap, 0, pixels.height, pixels.bgra.data(), &info, DIB_RGB_COLORS);
  for (std::size_t i = 3; i < pixels.bgra.size(); i += 4) pixels.bgra[i] = 0xFF;  // GDI leaves alpha at 0
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(window_, screen);
  return pixels;
}

void PlainView::event(std::string_view name, const std::string& payload_json) {
  write_line("event " + std::string(name) + " " + payload_json);
}

}  // namespace lumifa::shell::win
