/*
 * Builds the options object WebView2 reads while it creates its environment. One reference-counted
 * object implements two COM interfaces: the basic options and, reached through QueryInterface, the
 * list of custom schemes. Its texts are kept as std::wstring and handed out as separate strings,
 * and the scheme registration is made once in the constructor and shared by reference.
 */
#include "shell/win/win_environment.hpp"

#include <vector>

#include "shell/win/win_content.hpp"

namespace lumifa::shell::win {
namespace {

class EnvironmentOptions final : public ICoreWebView2EnvironmentOptions, public ICoreWebView2EnvironmentOptions4 {
 public:
  explicit EnvironmentOptions(std::wstring target_version)
      : target_version_(std::move(target_version)), schemes_{content_scheme_registration()} {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // Each interface is a base with its own vtable, so the pointer must be cast to the one asked
    // for. IUnknown is always answered through the same base, because COM compares those pointers
    // to tell whether two objects are one.
    if (riid == IID_IUnknown || riid == IID_ICoreWebView2EnvironmentOptions) {
      *object = static_cast<ICoreWebView2EnvironmentOptions*>(this);
    } else if (riid == IID_ICoreWebView2EnvironmentOptions4) {
      *object = static_cast<ICoreWebView2EnvironmentOptions4*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    // The pointer handed out carries a reference, which the caller releases.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local, as the member is gone once the object has deleted itself.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override { return give(arguments_, value); }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override { return take(value, arguments_); }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return take(value, language_); }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return give(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    return take(value, target_version_);
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
    if (!value) return E_POINTER;
    *value = FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE
  GetCustomSchemeRegistrations(UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
    if (!count || !registrations) return E_POINTER;
    // The array passes to the caller, which frees it and releases each pointer in it. That is why
    // the loop adds a reference per entry, while schemes_ keeps its own. With the one scheme here
    // it holds a single pointer and the count is 1.
    auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(CoTaskMemAlloc(sizeof(void*) * schemes_.size()));
    if (!list) return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < schemes_.size(); ++i) {
      list[i] = schemes_[i].get();
      list[i]->AddRef();
    }
    *count = static_cast<UINT32>(schemes_.size());
    *registrations = list;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(UINT32, ICoreWebView2CustomSchemeRegistration**) override {
    return E_NOTIMPL;
  }

 private:
  static HRESULT give(const std::wstring& text, LPWSTR* out) {
    // A null from co_string() is reported as lack of memory.
    if (!out) return E_POINTER;
    *out = co_string(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT take(LPCWSTR text, std::wstring& into) {
    // A null text is stored as an empty string, since a std::wstring cannot be built from null.
    into = text ? text : L"";
    return S_OK;
  }

  // Starts at one for whoever created the object, and is atomic so that references can be counted
  // from several threads.
  std::atomic<ULONG> references_{1};
  // The language holds unless put_Language() replaces it; the browser arguments start empty.
  std::wstring arguments_, language_ = L"zh-CN", target_version_;
  std::vector<ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

}  // namespace

ComPtr<ICoreWebView2EnvironmentOptions> environment_options(std::wstring target_version) {
  ComPtr<ICoreWebView2EnvironmentOptions> options(new EnvironmentOptions(std::move(target_version)));
  // The count was one from new and became two in the ComPtr, so one is given back.
  options->Release();
  return options;
}

}  // namespace lumifa::shell::win
