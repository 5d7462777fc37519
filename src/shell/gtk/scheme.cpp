/*
 * Answers page requests for the scheme from a content table held by the caller.
 * register_content_scheme passes the table's address as user data; answer turns the URI into a
 * host and path, resolves them in the table and hands the body back as a stream with status, type
 * and headers. A URI outside the known origins ends in an error instead of a response.
 */
#include "shell/gtk/scheme.hpp"

#include <memory>
#include <string>

#include "shell/navigation.hpp"

namespace lumifa::shell::gtk {
namespace {

void answer(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& table = *static_cast<const content::Table*>(user_data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const auto asked = content_request(uri ? uri : "");
  if (!asked) {
    // Another host of the scheme: no content lives there.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such origin");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto response = content::resolve(table, asked->host, asked->path, kOrigins);

  // The bytes stay owned by the table's cache; the stream only borrows them via a shared_ptr copy.
  auto keep = std::make_unique<std::shared_ptr<const std::string>>(response.body);
  // The free function deletes the heap-held shared_ptr, so the body stays alive until the last
  // reference to these bytes is dropped, even after answer returns.
  GBytes* bytes = g_bytes_new_with_free_func(response.body->data(), response.body->size(),
                                             [](gpointer p) { std::unique_ptr<std::shared_ptr<const std::string>>(static_cast<std::shared_ptr<const std::string>*>(p)); },
                                             keep.release());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);

  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, static_cast<gint64>(response.body->size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(reply, response.status, nullptr);
  webkit_uri_scheme_response_set_content_type(reply, response.media_type.c_str());
  // fetch() sees only real headers, not the content-type property: send it as a header too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The reply takes ownership of the headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(reply, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply);
  g_object_unref(reply);
}

}  // namespace

void register_content_scheme(WebKitWebContext* context, const content::Table& table) {
  // Only the address is kept and no destroy function is given, so the table must outlive its use
  // by the context. The cast just fits the pointer type: answer reads the table as const.
  webkit_web_context_register_uri_scheme(context, kScheme, answer, const_cast<content::Table*>(&table), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace lumifa::shell::gtk
