/*
 * Evaluates short JavaScript snippets and checks what read_request makes of the resulting values.
 * A snippet yields a message, read passes it on with the expected token, and the test sees either
 * a request with JSON arguments or a refusal text. The refusal cases also fix the order of the
 * checks and the limits on depth, number of values and total text.
 */
#include <gtest/gtest.h>

#include "shell/gtk/js_request.hpp"

using lumifa::ipc::Json;
using lumifa::shell::gtk::read_request;

namespace {

constexpr const char* kToken = "0123456789abcdef";

// Builds the message in a fresh script context (as the host receives it, deserialized) and reads it.
struct Read {
  // Empty when the message was refused; refusal then holds the reason.
  std::optional<lumifa::shell::gtk::Request> request;
  std::string refusal;
};

Read read(const std::string& script) {
  JSCContext* context = jsc_context_new();
  // The token is declared in front of the snippet so that a snippet can write the shorthand {
  // token, ... }. The parentheses make the snippet parse as an expression, whose value the
  // evaluation returns.
  const std::string code = "const token = '" + std::string(kToken) + "'; (" + script + ")";
  JSCValue* message = jsc_context_evaluate(context, code.c_str(), -1);
  Read out;
  // The message must still be referenced here; both references are released after reading.
  out.request = read_request(message, kToken, out.refusal);
  g_object_unref(message);
  g_object_unref(context);
  return out;
}

TEST(ReadRequest, TakesPlainRequestsAsJson) {
  const Read r = read(R"({ token, cmd: 'export_png', args: { name: 'a.png', data: 'QQ==', n: 2, x: 1.5, ok: true,
                           none: null, gone: undefined, list: [1, 'b', [null]], inf: Infinity } })");
  ASSERT_TRUE(r.request) << r.refusal;
  EXPECT_EQ(r.request->cmd, "export_png");
  // The key whose value was undefined is gone, while Infinity, which JSON cannot express, arrives
  // as null.
  EXPECT_EQ(r.request->args, Json::parse(R"({"name": "a.png", "data": "QQ==", "n": 2, "x": 1.5, "ok": true, "none": null,
                                             "list": [1, "b", [null]], "inf": null})"));
  // Bytes come as base64 text by name beside the arguments and become binary arguments.
  const Read bytes = read("({ token, cmd: 'export_png', args: { name: 'a.png' }, bytes: { data: 'iVBORw==', none: '' } })");
  ASSERT_TRUE(bytes.request) << bytes.refusal;
  using Bytes = Json::binary_t::container_type;
  // The eight base64 characters, two of them padding, give four bytes. An empty text gives an
  // empty binary value, not a missing argument.
  EXPECT_EQ(bytes.request->args, Json({{"name", "a.png"}, {"data", Json::binary(Bytes{0x89, 0x50, 0x4e, 0x47})}, {"none", Json::binary(Bytes{})}}));
  const Read bare = read("({ token, cmd: 'prefs_get' })");
  ASSERT_TRUE(bare.request);
  // A request without args gets an empty object, so commands need not handle null.
  EXPECT_EQ(bare.request->args, Json::object());
}

TEST(ReadRequest, RefusesWithClearTexts) {
  const std::string plain = "invalid request: arguments must be JSON data (objects, arrays, strings, numbers, booleans, null)";
  struct Case {
    const char* script;
    std::string refusal;
  };
  // The token is judged first: a message without it gets the bare "request refused" even when it
  // carries 64 MB of bytes, so the sender learns nothing about the other checks. With the token,
  // cmd must be a string. The nesting row has 40 levels against a limit of 32. The size limit is
  // 128 * 1024 * 1024 = 134217728 characters, and the last row shows that args and bytes count
  // together: 67108864 + 67108868 = 134217732, which is over it.
  const Case cases[] = {
      {"({ cmd: 'prefs_get' })", "request refused"},
      {"({ token: 'other', cmd: 'prefs_get' })", "request refused"},
      {"({ token: 12, cmd: 'prefs_get' })", "request refused"},
      {"'ping'", "request refused"},
      {"null", "request refused"},
      {"[token]", "request refused"},
      {"new Uint8Array(16)", "request refused"},
      {"({ cmd: 'export_png', args: { data: new Uint8Array(64 * 1024 * 1024) } })", "request refused"},
      {"Object.assign(new Date(), { token, cmd: 'prefs_get' })", "request refused"},
      {"({ token })", "invalid request"},
      {"({ token, cmd: 5 })", "invalid request"},
      {"({ token, cmd: 'export_png', args: { data: new Uint8Array(4) } })", plain},
      {"({ token, cmd: 'export_png', args: {}, bytes: { data: new Uint8Array(4) } })", plain},
      {"({ token, cmd: 'export_png', args: {}, bytes: { data: 'iVBORw' } })",
       "invalid request: bytes `data` are not base64: invalid length 6 (not a multiple of 4; \"=\" padding is required)"},
      {"({ token, cmd: 'export_png', args: {}, bytes: { data: 5 } })", "invalid request: bytes `data` are not base64"},
      {"({ token, cmd: 'export_png', args: {}, bytes: ['iVBORw=='] })",
       "invalid request: bytes go as an object of base64 texts beside an object of arguments"},
      {"({ token, cmd: 'export_png', args: [1], bytes: { data: 'iVBORw==' } })",
       "invalid request: bytes go as an object of base64 texts beside an object of arguments"},
      {"({ token, cmd: 'export_png', args: { data: new Map() } })", plain},
      {"({ token, cmd: 'export_png', args: { data: 10n } })", plain},
      {"({ token, cmd: 'x', args: (() => { let v = 1; for (let i = 0; i < 40; i++) v = [v]; return v; })() })",
       "invalid request: nested deeper than 32 levels"},
      {"({ token, cmd: 'x', args: new Array(20000).fill(0) })", "invalid request: more than 10000 values"},
      {"({ token, cmd: 'x', args: { data: 'A'.repeat(128 * 1024 * 1024 + 1) } })",
       "request too large: more than 134217728 characters"},
      {"({ token, cmd: 'x', args: { a: 'A'.repeat(64 * 1024 * 1024) }, bytes: { b: 'A'.repeat(64 * 1024 * 1024 + 4) } })",
       "request too large: more than 134217728 characters"},
  };
  for (const auto& c : cases) {
    const Read r = read(c.script);
    EXPECT_FALSE(r.request) << c.script;
    EXPECT_EQ(r.refusal, c.refusal) << c.script;
  }
}

}  // namespace
