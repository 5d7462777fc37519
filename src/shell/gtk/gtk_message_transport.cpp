#include "shell/gtk/gtk_message_transport.hpp"

#include <memory>

#include "shell/gtk/js_request.hpp"
#include "shell/navigation.hpp"
#include "shell/page_scripts.hpp"

namespace lumifa::shell::gtk {
namespace {

constexpr const char* kHandlerName = "lumifa";
constexpr const char* kBridgeWorld = "lumifa-bridge";

struct Transport {
  CommandChannel& channel;
  WebKitWebView* const& view;
  std::string document;
};

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& transport = *static_cast<Transport*>(data);
  std::variant<ipc::Request, std::string> request = std::string("request refused");
  // Only the catalogue, as the top document, holds the bridge; anything else posting is refused.
  const char* uri = transport.view ? webkit_web_view_get_uri(transport.view) : nullptr;
  if (uri && may_be_top_document(uri, transport.document)) {
    std::string refusal;
    if (auto read = read_request(message, transport.channel.token(), refusal)) request = std::move(*read);
    else request = refusal.empty() ? std::string("request refused") : refusal;
  }
  // The reply and its JavaScript context stay alive until the channel's answer is back (or the
  // channel has closed and drops it).
  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
  webkit_script_message_reply_ref(reply);
  struct Held {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    ~Held() {
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    }
  };
  const std::shared_ptr<Held> held(new Held{reply, context});
  transport.channel.handle(std::move(request), [held](const std::string& envelope) {
    JSCValue* value = jsc_value_new_from_json(held->context, envelope.c_str());
    webkit_script_message_reply_return_value(held->reply, value);
    g_object_unref(value);
  });
  return TRUE;
}

}  // namespace

void connect_message_transport(WebKitUserContentManager* scripts, CommandChannel& channel, WebKitWebView* const& view,
                               std::string document) {
  // Only a top document of the application's own origin gets the bridge (not about:srcdoc, say):
  // its page half in the page's world, its host half, with the token and the only message
  // handler, in a world of its own.
  const std::string origin_pattern = std::string(kOrigin) + "/*";
  const gchar* const allowed[] = {origin_pattern.c_str(), nullptr};
  const std::string page_half = bridge_page_script();
  const std::string host_half = bridge_host_script(channel.token());
  for (WebKitUserScript* script :
       {webkit_user_script_new(page_half.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr),
        webkit_user_script_new_for_world(host_half.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, allowed,
                                         nullptr)}) {
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(scripts, kHandlerName, kBridgeWorld);
  // The transport lives as long as the content manager that calls it.
  auto* transport = new Transport{channel, view, std::move(document)};
  g_object_set_data_full(G_OBJECT(scripts), "lumifa-transport", transport,
                         [](gpointer t) { delete static_cast<Transport*>(t); });
  g_signal_connect(scripts, "script-message-with-reply-received::lumifa", G_CALLBACK(on_message), transport);
}

}  // namespace lumifa::shell::gtk
