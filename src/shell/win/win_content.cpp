#include "shell/win/win_content.hpp"

#include <shlwapi.h>

#include <string>

#include "shell/navigation.hpp"

namespace lumifa::shell::win {
namespace {

// The catalogue's origin and the module documents' origin: each is its own origin to the engine
// (the scheme has an authority), so a module frame cannot reach the catalogue's objects.
const wchar_t* const kOriginNames[] = {L"lumifa://localhost", L"lumifa://modules"};
// The wildcard covers every path below an origin. The origins here must stay the same as those in
// kOriginNames.
const wchar_t* const kFilters[] = {L"lumifa://localhost/*", L"lumifa://modules/*"};

// The registration object the environment reads once, at its creation.
class SchemeRegistration final : public Object<ICoreWebView2CustomSchemeRegistration> {
 public:
  SchemeRegistration() : Object(IID_ICoreWebView2CustomSchemeRegistration) {}
  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override { return give(L"lumifa", name); }
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override { return set(value, TRUE); }
  // The registration's values are fixed, so the setters refuse instead of seeming to accept a
  // change.
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override { return set(value, TRUE); }
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
    // The caller frees the array, hence the COM task allocator. It holds as many pointers as
    // kOriginNames, so that array's size fits: two pointers, 16 bytes in a 64-bit build. The count
    // doubles as the write index and ends at 2.
    if (!count || !origins) return E_POINTER;
    *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(sizeof(kOriginNames)));
    if (!*origins) return E_OUTOFMEMORY;
    *count = 0;
    for (const wchar_t* name : kOriginNames) (*origins)[(*count)++] = co_string(name);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32, LPCWSTR*) override { return E_NOTIMPL; }

 private:
  static HRESULT give(const wchar_t* text, LPWSTR* out) {
    if (!out) return E_POINTER;
    *out = co_string(text);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  static HRESULT set(BOOL* out, BOOL value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
};

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    // Another status still reaches the engine as its number, just without a phrase.
    default: return "";
  }
}

}  // namespace

ComPtr<ICoreWebView2CustomSchemeRegistration> content_scheme_registration() {
  ComPtr<ICoreWebView2CustomSchemeRegistration> registration(new SchemeRegistration);
  // The ComPtr holds a reference of its own, so the one that came with new is given back and the
  // pointer is left as the sole owner.
  registration->Release();
  return registration;
}

HRESULT filter_content_requests(ICoreWebView2* view) {
  const ComPtr<ICoreWebView2> base(view);
  const auto view22 = base.query<ICoreWebView2_22>(IID_ICoreWebView2_22);
  // The first filter that fails ends the loop; one added before it stays on the view.
  for (const wchar_t* filter : kFilters) {
    const HRESULT result =
        view22 ? view22->AddWebResourceRequestedFilterWithRequestSourceKinds(
                     filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL, COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_ALL)
               : view->AddWebResourceRequestedFilter(filter, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT answer_content_request(ICoreWebView2Environment* environment, ICoreWebView2WebResourceRequestedEventArgs* args,
                               const content::Table& table) {
  ComPtr<ICoreWebView2WebResourceRequest> request;
  if (HRESULT result = args->get_Request(request.put()); FAILED(result)) return result;
  LPWSTR uri_text = nullptr;
  if (HRESULT result = request->get_Uri(&uri_text); FAILED(result)) return result;
  const std::string uri = take_co_string(uri_text);
  const auto asked = content_request(uri);
  if (!asked) return S_OK;

  const auto response = content::resolve(table, asked->host, asked->path, kOrigins);
  std::string headers;
  // The engine takes all headers as one string of "name: value" lines, each ended by CR LF.
  for (const auto& [name, value] : response.headers) headers += name + ": " + value + "\r\n";
  // SHCreateMemStream copies the bytes, so the stream does not depend on the response's life. It
  // returns a reference the caller already owns, which is why it is stored through put().
  ComPtr<IStream> body;
  *body.put() =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body->data()), static_cast<UINT>(response.body->size()));
  if (!body) return E_OUTOFMEMORY;
  ComPtr<ICoreWebView2WebResourceResponse> answer;
  if (HRESULT result = environment->CreateWebResourceResponse(body.get(), response.status,
                                                              to_wide(reason_phrase(response.status)).c_str(),
                                                              to_wide(headers).c_str(), answer.put());
      FAILED(result))
    return result;
  return args->put_Response(answer.get());
}

}  // namespace lumifa::shell::win
