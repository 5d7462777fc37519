// The test switch of the window tests (LUMIFA_TEST_PLAIN_VIEW=1): a plain child window takes the
// web view's place, and the command channel is driven through the standard streams instead of a
// page. Each line read is a request {"cmd": …, "args": …}, answered with a line
// "reply <envelope>", or {"full_screen": true | false}, what the engine reports when the page's
// full-screen element comes or goes; every application event is written as "event <name> <payload>".
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "ipc/request.hpp"
#include "shell/win/win_images.hpp"

namespace lumifa::shell::win {

/// Tells whether the test switch is set in the environment.
bool plain_view_requested();

class PlainView {
 public:
  using Post = std::function<void(std::function<void()>)>;
  using Handle = std::function<void(ipc::Request, std::function<void(std::string)>)>;
  using FullScreenChanged = std::function<void(bool full)>;

  /// Creates the child window of `parent` and starts reading requests; `handle` and
  /// `full_screen` run on the UI thread (through `post`).
  PlainView(HWND parent, Post post, Handle handle, FullScreenChanged full_screen);
  ~PlainView();
  PlainView(const PlainView&) = delete;
  PlainView& operator=(const PlainView&) = delete;

  void place(const RECT& bounds);
  /// The window's picture as it is on screen, in pixels (UI thread).
  Pixels picture() const;
  /// Writes an application event (UI thread).
  void event(std::string_view name, const std::string& payload_json);

 private:
  HWND window_ = nullptr;
};

}  // namespace lumifa::shell::win
