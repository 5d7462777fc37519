/*
 * Checks how the text of a page message becomes a Request or a refusal text, the two alternatives
 * of the variant that read_request_text returns. The accepted cases fix how arguments, missing
 * arguments and base64 bytes arrive; the refused ones fix the exact texts and the limits on depth,
 * number of values and length.
 */
#include <gtest/gtest.h>

#include <string>

#include "ipc/request.hpp"

using lumifa::ipc::Json;
using lumifa::ipc::read_request_text;
using lumifa::ipc::Request;

namespace {

constexpr const char* kToken = "0123456789abcdef";

// Wraps the number 1 in depth arrays, so nested(2) gives [[1]].
std::string nested(int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); }

TEST(ReadRequestText, TakesRequestsAsJson) {
  const auto read = read_request_text(R"({"token":"0123456789abcdef","cmd":"export_png","args":{"name":"图.png","n":2,"x":1.5,
                                          "ok":true,"none":null,"list":[1,"b",[null]]}})",
                                      kToken);
  // The streamed std::get is evaluated only when the assertion fails; with a Request in the
  // variant it would throw.
  ASSERT_TRUE(std::holds_alternative<Request>(read)) << std::get<std::string>(read);
  EXPECT_EQ(std::get<Request>(read).cmd, "export_png");
  EXPECT_EQ(std::get<Request>(read).args,
            Json::parse(R"({"name":"图.png","n":2,"x":1.5,"ok":true,"none":null,"list":[1,"b",[null]]})"));
  const auto bare = read_request_text(R"({"cmd":"prefs_get","token":"0123456789abcdef"})", kToken);
  ASSERT_TRUE(std::holds_alternative<Request>(bare));
  // The arguments may be left out and then arrive as an empty object, not null; cmd may also come
  // before token.
  EXPECT_EQ(std::get<Request>(bare).args, Json::object());
  // As deep as the channel takes: the message and 31 levels of arguments.
  const auto deepest = read_request_text(R"({"token":"0123456789abcdef","cmd":"x","args":)" + nested(31) + "}", kToken);
  EXPECT_TRUE(std::holds_alternative<Request>(deepest));
  // Bytes arguments travel as base64 beside the others and arrive as bytes.
  const auto picture = read_request_text(
      R"({"token":"0123456789abcdef","cmd":"export_png","args":{"name":"图"},"bytes":{"data":"iVBORw0KGgo="}})", kToken);
  ASSERT_TRUE(std::holds_alternative<Request>(picture)) << std::get<std::string>(picture);
  const Json& data = std::get<Request>(picture).args.at("data");
  ASSERT_TRUE(data.is_binary());
  // Twelve base64 characters, one of them padding, give these eight bytes. They arrive in args
  // under the key they had in bytes, next to name.
  EXPECT_EQ(std::string(data.get_binary().begin(), data.get_binary().end()), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(std::get<Request>(picture).args.at("name"), "图");
}

TEST(ReadRequestText, RefusesWithTheChannelTexts) {
  // Left open after the args key, so each case adds a value and the closing brace itself.
  const std::string head = R"({"token":"0123456789abcdef","cmd":"x","args":)";
  std::string many = head + "[";
  // Ten thousand zeros here and one more after the loop make 10001, so the text is over the limit
  // of 10000.
  for (int i = 0; i < 10'000; ++i) many += "0,";
  many += "0]}";
  struct Case {
    std::string text;
    std::string refusal;
  };
  // A text without the right token gets the same "request refused" whatever else is wrong with it;
  // only with the token do the texts say more. The limits are tested just past their edge:
  // nested(32) inside the message makes 33 levels, and the long string alone has 134217729
  // characters, one more than is taken.
  const Case cases[] = {
      {R"({"cmd":"prefs_get"})", "request refused"},
      {R"({"token":"other","cmd":"prefs_get"})", "request refused"},
      {R"({"token":12,"cmd":"prefs_get"})", "request refused"},
      {R"("ping")", "request refused"},
      {"null", "request refused"},
      {R"(["0123456789abcdef"])", "request refused"},
      {"", "request refused"},
      {"not json", "request refused"},
      {nested(100'000), "request refused"},
      {R"({"token":"0123456789abcdef"})", "invalid request"},
      {R"({"token":"0123456789abcdef","cmd":5})", "invalid request"},
      {R"({"token":"0123456789abcdef","cmd":"x",)", "invalid request: not JSON text"},
      {head + "1} trailing", "invalid request: not JSON text"},
      {head + nested(32) + "}", "invalid request: nested deeper than 32 levels"},
      {head + nested(100'000) + "}", "invalid request: nested deeper than 32 levels"},
      {many, "invalid request: more than 10000 values"},
      {head + "\"" + std::string(128 * 1024 * 1024 + 1, 'A') + "\"}", "request too large: more than 134217728 characters"},
      {head + R"({},"bytes":{"data":"iVBORw0KGgo"}})", "invalid request: bytes `data` are not base64: invalid length 11 (not a multiple of 4; \"=\" padding is required)"},
      {head + R"({},"bytes":{"data":7}})", "invalid request: bytes `data` are not base64"},
      {head + R"([],"bytes":{"data":"AAAA"}})", "invalid request: bytes go as an object of base64 texts beside an object of arguments"},
  };
  for (const auto& c : cases) {
    const auto read = read_request_text(c.text, kToken);
    // One text is over 128 MiB long, so a failure prints only its first 80 bytes.
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text.substr(0, 80);
    EXPECT_EQ(std::get<std::string>(read), c.refusal) << c.text.substr(0, 80);
  }
}

}  // namespace
