// Small RAII and threading helpers over GLib for the GTK backend.
#pragma once

#include <glib-object.h>

#include <functional>
#include <memory>
#include <utility>

namespace lumifa::shell::gtk {

/// Owns one reference to a GObject.
template <class T>
class Ref {
 public:
  Ref() = default;
  /// Takes over a reference the caller owns (a "transfer full" return value).
  static Ref adopt(T* object) { return Ref(object); }
  /// Adds a reference of its own to an object the caller merely borrows.
  static Ref retain(T* object) { return Ref(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }

  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit Ref(T* object) : object_(object) {}
  T* object_ = nullptr;
};

/// Runs `task` on the main loop's thread; callable from any thread.
inline void on_main_thread(std::function<void()> task) {
  auto boxed = std::make_unique<std::function<void()>>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed.release(), [](gpointer data) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)); });
}

/// Runs `task` on the main loop once it is idle (after the current callback has returned).
inline void when_idle(std::function<void()> task) {
  auto boxed = std::make_unique<std::function<void()>>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed.release(), [](gpointer data) { std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data)); });
}

}  // namespace lumifa::shell::gtk
