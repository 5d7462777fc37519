// The little COM the shell needs without WRL: an owning interface pointer, event handlers made
// from functions, and UTF-8 ↔ UTF-16 for the strings WebView2 takes and gives.
#pragma once

// windows.h first: the other system headers build on its definitions.
#include <windows.h>

#include <objbase.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace lumifa::shell::win {

/// Owns one reference to a COM object.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(T* object) : object_(object) {  // NOLINT: takes a new reference, as COM out-parameters are used
    if (object_) object_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.object_) {}
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() {
    if (object_) object_->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  /// The out-parameter for a call that hands over a reference; releases the current one first.
  T** put() {
    *this = ComPtr();
    return &object_;
  }
  /// Asks the object for another of its interfaces; empty when it has none.
  template <class U>
  ComPtr<U> query(const IID& iid) const {
    ComPtr<U> other;
    if (object_) object_->QueryInterface(iid, reinterpret_cast<void**>(other.put()));
    return other;
  }

 private:
  T* object_ = nullptr;
};

/// A COM object implementing one interface; counts its references and deletes itself.
template <class Interface>
class Object : public Interface {
 public:
  explicit Object(const IID& iid) : iid_(iid) {}
  virtual ~Object() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == iid_) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  const IID& iid_;
  std::atomic<ULONG> references_{1};
};

/// An event or completion handler (any WebView2 interface whose one method is Invoke) that
/// calls `invoke`. The new handler's one reference belongs to the returned pointer.
template <class Interface, class... Args>
ComPtr<Interface> handler(const IID& iid, std::type_identity_t<std::function<HRESULT(Args...)>> invoke) {
  struct Handler final : Object<Interface> {
    Handler(const IID& iid, std::function<HRESULT(Args...)> f) : Object<Interface>(iid), invoke(std::move(f)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return invoke(args...); }
    std::function<HRESULT(Args...)> invoke;
  };
  ComPtr<Interface> result(new Handler(iid, std::move(invoke)));
  result->Release();  // the ComPtr took a second reference
  return result;
}

/// UTF-16 of UTF-8 text (invalid sequences become U+FFFD).
std::wstring to_wide(std::string_view utf8);

/// A string the callee allocated with CoTaskMemAlloc, as UTF-8; frees it.
std::string take_co_string(LPWSTR text);

/// A copy of `text` in memory from CoTaskMemAlloc, as COM out-parameters hand strings over.
LPWSTR co_string(std::wstring_view text);

}  // namespace lumifa::shell::win
