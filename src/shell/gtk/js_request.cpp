/*
 * Puts a message from the page through a JavaScript probe and copies it into JSON only when the
 * probe answers with an empty string. read_request keeps that order because to_json recurses
 * without a depth or size limit of its own and counts on the probe, which is given the limits. It
 * then reads `cmd`, `args` and `bytes` in turn, releasing each property's reference once
 * converted. The probe object is cached on the script context and shared by later requests.
 */
#include "shell/gtk/js_request.hpp"

#include <cmath>

#include "shell/gtk/request_probe_js.hpp"

namespace lumifa::shell::gtk {
namespace {

using ipc::Json;

// The probe, compiled once per script context.
JSCValue* probe_for(JSCContext* context) {
  constexpr const char* kKey = "lumifa-request-probe";
  if (auto* probe = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(context), kKey))) return probe;
  JSCValue* probe = jsc_context_evaluate(context, kRequestProbeJs.data(), static_cast<gssize>(kRequestProbeJs.size()));
  // The context takes over the probe's reference and drops it when it goes away, so callers borrow
  // the result and must not unref it.
  g_object_set_data_full(G_OBJECT(context), kKey, probe, g_object_unref);
  return probe;
}

std::string take_string(JSCValue* value) {
  gchar* text = jsc_value_to_string(value);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// Converts a value the probe has admitted; undefined members are left out, as JSON.stringify does.
Json to_json(JSCValue* value) {
  if (jsc_value_is_string(value)) return take_string(value);
  if (jsc_value_is_boolean(value)) return jsc_value_to_boolean(value) == TRUE;
  if (jsc_value_is_number(value)) {
    const double number = jsc_value_to_double(value);
    if (!std::isfinite(number)) return nullptr;
    // Whole numbers below 2^53 in size fit a double exactly and become integers: 3.0 gives 3,
    // while 2.5 stays a double.
    if (number == std::trunc(number) && std::fabs(number) < 9007199254740992.0) return static_cast<std::int64_t>(number);
    return number;
  }
  if (jsc_value_is_array(value)) {
    Json array = Json::array();
    JSCValue* length = jsc_value_object_get_property(value, "length");
    const auto count = static_cast<guint>(jsc_value_to_int32(length));
    g_object_unref(length);
    for (guint i = 0; i < count; ++i) {
      JSCValue* item = jsc_value_object_get_property_at_index(value, i);
      // An undefined element becomes null so that later ones keep their index: [1, undefined, 3]
      // gives [1, null, 3].
      array.push_back(jsc_value_is_undefined(item) ? Json() : to_json(item));
      g_object_unref(item);
    }
    return array;
  }
  if (jsc_value_is_object(value)) {
    Json object = Json::object();
    gchar** keys = jsc_value_object_enumerate_properties(value);
    for (gchar** key = keys; key && *key; ++key) {
      JSCValue* member = jsc_value_object_get_property(value, *key);
      if (!jsc_value_is_undefined(member)) object[*key] = to_json(member);
      g_object_unref(member);
    }
    g_strfreev(keys);
    return object;
  }
  return nullptr;
}

}  // namespace

std::optional<Request> read_request(JSCValue* message, std::string_view token, std::string& refusal) {
  JSCContext* context = jsc_value_get_context(message);
  const std::string token_text(token);
  JSCValue* verdict = jsc_value_function_call(
      probe_for(context), JSC_TYPE_VALUE, message, G_TYPE_STRING, token_text.c_str(), G_TYPE_DOUBLE,
      static_cast<double>(ipc::kMaxRequestChars), G_TYPE_INT, ipc::kMaxRequestDepth, G_TYPE_DOUBLE,
      static_cast<double>(ipc::kMaxRequestValues), G_TYPE_NONE);
  // Only an empty string admits the message; a null or non-string result counts as a refusal.
  refusal = verdict && jsc_value_is_string(verdict) ? take_string(verdict) : "request refused";
  if (verdict) g_object_unref(verdict);
  if (!refusal.empty()) return std::nullopt;

  JSCValue* cmd = jsc_value_object_get_property(message, "cmd");
  // take_string also converts values that are not strings, so without this test a `cmd` of 5 would
  // pass as "5".
  const bool named = jsc_value_is_string(cmd);
  Request request{named ? take_string(cmd) : std::string(), Json::object()};
  g_object_unref(cmd);
  if (!named) {
    refusal = "invalid request";
    return std::nullopt;
  }
  JSCValue* args = jsc_value_object_get_property(message, "args");
  if (!jsc_value_is_undefined(args)) request.args = to_json(args);
  g_object_unref(args);
  JSCValue* bytes = jsc_value_object_get_property(message, "bytes");
  const Json encoded = jsc_value_is_undefined(bytes) ? Json() : to_json(bytes);
  g_object_unref(bytes);
  if (!encoded.is_null() && !ipc::add_bytes(request.args, encoded, refusal)) return std::nullopt;
  return request;
}

}  // namespace lumifa::shell::gtk
