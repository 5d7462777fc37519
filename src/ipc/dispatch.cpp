/*
 * Checks and runs the calls of the command channel. lookup picks a command by name and access,
 * admit runs its optional early check, and run wraps the JSON arguments in an Args and calls the
 * handler. The typed getters of Args all go through required and reject a wrong type by throwing
 * CommandError, which run turns into a failed Outcome, so handlers can read arguments without
 * checking for errors.
 */
#include "ipc/dispatch.hpp"

#include <exception>

namespace lumifa::ipc {
namespace {

// Names the JSON type found, with its value for scalars: 5 gives "integer `5`". Containers and
// bytes are named without their content, which keeps the error short.
std::string describe_type(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "boolean `" + value.dump() + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "integer `" + value.dump() + "`";
    case Json::value_t::number_float: return "floating point `" + value.dump() + "`";
    case Json::value_t::string: return "string " + value.dump();
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "bytes";
    default: return "value";
  }
}

}  // namespace

// The reference points into object_, so it lives only as long as this Args. Arguments that are not
// an object at all count as lacking every key.
const Json& Args::required(std::string_view key) const {
  if (object_.is_object()) {
    if (const auto it = object_.find(key); it != object_.end()) return *it;
  }
  invalid(key, "command " + command_ + " missing required key " + std::string(key));
}

// A missing id reads "invalid args `id` for command `fav_toggle`: command fav_toggle missing
// required key id".
void Args::invalid(std::string_view key, std::string_view detail) const {
  throw CommandError{"invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(detail)};
}

const std::string& Args::string(std::string_view key) const {
  const Json& value = required(key);
  if (!value.is_string()) invalid(key, "invalid type: " + describe_type(value) + ", expected a string");
  return value.get_ref<const std::string&>();
}

bool Args::boolean(std::string_view key) const {
  const Json& value = required(key);
  if (!value.is_boolean()) invalid(key, "invalid type: " + describe_type(value) + ", expected a boolean");
  return value.get<bool>();
}

const Json& Args::array(std::string_view key) const {
  const Json& value = required(key);
  if (!value.is_array()) invalid(key, "invalid type: " + describe_type(value) + ", expected a sequence");
  return value;
}

const Json& Args::object(std::string_view key) const {
  const Json& value = required(key);
  if (!value.is_object()) invalid(key, "invalid type: " + describe_type(value) + ", expected a map");
  return value;
}

// Takes integers as well as floating-point values; an integer beyond 2^53 may be rounded by the
// conversion to double.
double Args::number(std::string_view key) const {
  const Json& value = required(key);
  if (!value.is_number()) invalid(key, "invalid type: " + describe_type(value) + ", expected a number");
  return value.get<double>();
}

const Json::binary_t& Args::bytes(std::string_view key) const {
  const Json& value = required(key);
  if (!value.is_binary()) invalid(key, "invalid type: " + describe_type(value) + ", expected bytes");
  return value.get_binary();
}

std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> names;
  for (const auto& entry : commands_) names.push_back(entry.first);
  return names;
}

const Command* Dispatcher::lookup(std::string_view window, std::string_view name, Outcome& refusal,
                                  Caller caller) const {
  const auto command = commands_.find(name);
  if (command == commands_.end()) {
    refusal = {false, "Command " + std::string(name) + " not found"};
    return nullptr;
  }
  const Access& access = command->second.access;
  // The window must match whoever calls; the caller's kind then selects which of the two access
  // flags counts.
  if (window != window_ || !(caller == Caller::page ? access.page : access.module_frame)) {
    refusal = {false, "Command " + std::string(name) + " not allowed by ACL"};
    return nullptr;
  }
  // Map nodes do not move, so the pointer survives later registrations of other names.
  return &command->second;
}

Outcome Dispatcher::run(const Command& command, std::string_view name, Json args) {
  try {
    // The Args is a temporary that ends with this call: a handler must copy whatever it keeps from
    // the getters' references.
    return {true, command.handler(Args(std::string(name), std::move(args)))};
  } catch (const CommandError& error) {
    return {false, error.value};
  } catch (const std::exception& error) {
    // A handler's unexpected failure rejects the call; it never takes the process down.
    return {false, std::string(name) + " failed: " + error.what()};
  }
}

Outcome Dispatcher::admit(const Command& command) {
  try {
    // admit is optional, and calling an empty std::function would throw.
    if (command.admit) command.admit();
    return {};
  } catch (const CommandError& error) {
    return {false, error.value};
  }
}

}  // namespace lumifa::ipc
