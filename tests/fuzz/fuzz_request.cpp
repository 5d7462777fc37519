// The reader of requests received as JSON text: never crashes, answers every text with a request
// or one of the channel's refusals, and what it accepts is within the bounds and reads back the
// same when written out again.
#include <cstdint>
#include <string>

#include "check.hpp"
#include "ipc/request.hpp"

namespace {

constexpr const char* kToken = "0123456789abcdef";

int depth_of(const lumifa::ipc::Json& value) {
  int deepest = 0;
  if (value.is_structured())
    for (const auto& item : value) deepest = std::max(deepest, depth_of(item));
  return value.is_structured() ? deepest + 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto read = lumifa::ipc::read_request_text(text, kToken);
  if (const auto* refusal = std::get_if<std::string>(&read)) {
    FUZZ_CHECK(*refusal == "request refused" || refusal->starts_with("invalid request") || refusal->starts_with("request too large"));
    return 0;
  }
  const auto& request = std::get<lumifa::ipc::Request>(read);
  // The message holds args one level down: args themselves stay within 31 levels.
  FUZZ_CHECK(depth_of(request.args) < lumifa::ipc::kMaxRequestDepth);
  const lumifa::ipc::Json message{{"token", kToken}, {"cmd", request.cmd}, {"args", request.args}};
  const auto again = lumifa::ipc::read_request_text(message.dump(), kToken);
  FUZZ_CHECK(std::holds_alternative<lumifa::ipc::Request>(again));
  FUZZ_CHECK(std::get<lumifa::ipc::Request>(again).cmd == request.cmd && std::get<lumifa::ipc::Request>(again).args == request.args);
  return 0;
}
