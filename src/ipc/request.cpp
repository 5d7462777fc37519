/*
 * Reads a page's JSON text into a Request while holding it to the channel's bounds. The parser
 * feeds BoundedBuilder one event at a time; each event is counted before its value is placed, and
 * a false return stops the parse with the reason in refusal. read_request_text then checks the
 * token, takes cmd and args out of the finished tree, and lets add_bytes decode the base64 texts
 * into the arguments.
 */
#include "ipc/request.hpp"

#include "ipc/base64.hpp"

#include <vector>

namespace lumifa::ipc {
namespace {

constexpr const char* kRefused = "request refused";

// Length of a UTF-8 text in UTF-16 code units, the unit a page's strings are counted in.
std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;  // each character once
    // A lead byte of 0xF0 or more has already been counted once above, so a four-byte character
    // adds 2 in all and a two-byte one adds 1.
    if (byte >= 0xF0) ++units;           // a character beyond the BMP takes two
  }
  return units;
}

// Builds the value of a request while counting what it holds; stops at the first bound it passes.
class BoundedBuilder : public nlohmann::json_sax<Json> {
 public:
  Json root;
  std::string refusal;

  bool null() override { return put(nullptr); }
  bool boolean(bool value) override { return put(value); }
  bool number_integer(number_integer_t value) override { return put(value); }
  bool number_unsigned(number_unsigned_t value) override { return put(value); }
  bool number_float(number_float_t value, const string_t&) override { return put(value); }
  // The length is counted before the move, which may leave the string empty.
  bool string(string_t& value) override { return count_chars(value) && put(std::move(value)); }
  bool binary(binary_t&) override { return refuse("invalid request"); }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& name) override {
    if (!count_chars(name)) return false;
    key_ = std::move(name);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return refuse("invalid request: not JSON text");
  }

 private:
  // The text [1,2 with no end gives "request refused", because its root is an array; {"a": cut off
  // there gives "invalid request: not JSON text".
  bool refuse(std::string text) {
    // Whatever is wrong further in, text that is not an object is simply not a request.
    refusal = root.is_object() ? std::move(text) : kRefused;
    return false;
  }

  // Containers count as values too, keys do not: {"a":[1,2]} makes 4. Value number
  // kMaxRequestValues still passes, the next one is refused.
  bool count_value() {
    if (++values_ > kMaxRequestValues)
      return refuse("invalid request: more than " + std::to_string(kMaxRequestValues) + " values");
    return true;
  }

  bool count_chars(std::string_view text) {
    chars_ += utf16_length(text);
    if (chars_ > kMaxRequestChars)
      return refuse("request too large: more than " + std::to_string(kMaxRequestChars) + " characters");
    return true;
  }

  // Places a value in the container being read (or as the root), returning where it went.
  Json* place(Json value) {
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // A repeated key finds its old slot, so the last value wins. One key_ is enough for all
    // levels: it is used as soon as the key's value starts, before a nested object can overwrite
    // it.
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  bool put(Json value) {
    if (!count_value()) return false;
    place(std::move(value));
    return true;
  }

  bool open(Json container) {
    if (!count_value()) return false;
    // Checked before the container is added, so 32 may be open at once and the 33rd is refused.
    if (open_.size() >= static_cast<std::size_t>(kMaxRequestDepth))
      return refuse("invalid request: nested deeper than " + std::to_string(kMaxRequestDepth) + " levels");
    // The stored pointer stays valid because new values go only into the innermost open container;
    // a parent array cannot grow, and so move its elements, until this child is closed.
    open_.push_back(place(std::move(container)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  std::vector<Json*> open_;  // the containers being read, outermost first
  std::string key_;
  std::size_t values_ = 0;
  std::size_t chars_ = 0;
};

}  // namespace

std::variant<Request, std::string> read_request_text(std::string_view json_text, std::string_view token) {
  BoundedBuilder builder;
  // The two flags make the parser refuse text left over after the value, and comments.
  if (!Json::sax_parse(json_text, &builder, Json::input_format_t::json, true, false)) {
    return builder.refusal.empty() ? std::string(kRefused) : builder.refusal;
  }
  Json& message = builder.root;
  if (!message.is_object()) return std::string(kRefused);
  const auto sent_token = message.find("token");
  // Stands before the check of cmd, so a missing or wrong token gets the bare refusal whatever cmd
  // holds.
  if (sent_token == message.end() || !sent_token->is_string() || sent_token->get_ref<const std::string&>() != token)
    return std::string(kRefused);
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return std::string("invalid request");
  Request request{cmd->get<std::string>(), Json::object()};
  // Without args the request keeps an empty object, so bytes can still be added to it.
  if (const auto args = message.find("args"); args != message.end()) request.args = std::move(*args);
  std::string refusal;
  if (const auto bytes = message.find("bytes"); bytes != message.end() && !add_bytes(request.args, *bytes, refusal))
    return refusal;
  return request;
}

// Entries are added one by one, so after a failure args may already hold the earlier ones;
// read_request_text then drops the whole request.
bool add_bytes(Json& args, const Json& encoded, std::string& refusal) {
  if (!encoded.is_object() || !args.is_object()) {
    refusal = "invalid request: bytes go as an object of base64 texts beside an object of arguments";
    return false;
  }
  for (const auto& [name, text] : encoded.items()) {
    std::string decoded, fault;
    if (!text.is_string() || !decode_base64(text.get_ref<const std::string&>(), decoded, fault)) {
      // fault is empty when the entry was not a string, as the decoder never ran.
      refusal = "invalid request: bytes `" + name + "` are not base64" + (fault.empty() ? "" : ": " + fault);
      return false;
    }
    // Replaces an argument of the same name in args.
    args[name] = Json::binary(Json::binary_t::container_type(decoded.begin(), decoded.end()));
  }
  return true;
}

}  // namespace lumifa::ipc
