/*
 * Checks how commands are looked up, given their arguments and turned into an outcome. The fixture
 * registers small commands that return a value, throw or are closed to the page; call then does
 * the lookup and, if a command was found, the run. Both a refusal and a failed run end in the same
 * Outcome shape, with ok false and the text in value, so one table can compare exact texts for
 * both stages.
 */
#include <gtest/gtest.h>

#include "ipc/dispatch.hpp"

using lumifa::ipc::Args;
using lumifa::ipc::Command;
using lumifa::ipc::CommandError;
using lumifa::ipc::Dispatcher;
using lumifa::ipc::Json;
using lumifa::ipc::Outcome;
using lumifa::ipc::Runs;

namespace {

Dispatcher make_dispatcher() {
  Dispatcher d("main");
  d.add("echo", {Runs::main_thread, [](const Args& a) -> Json { return a.string("id"); }});
  d.add("size", {Runs::main_thread, [](const Args& a) -> Json { return a.bytes("data").size(); }});
  d.add("flag", {Runs::main_thread, [](const Args& a) -> Json { return a.boolean("value"); }});
  // A CommandError reaches the caller with its text unchanged, while the std::runtime_error of the
  // next command comes back with the command's name before it, as "throws failed: boom".
  d.add("fails", {Runs::worker, [](const Args&) -> Json { throw CommandError{"unknown animation id: x"}; }});
  d.add("throws", {Runs::main_thread, [](const Args&) -> Json { throw std::runtime_error("boom"); }});
  // With page set to false the command exists but is refused, and the refusal differs from that
  // for an unknown name.
  d.add("hidden", {Runs::main_thread, [](const Args&) -> Json { return 1; }, {}, {.page = false}});
  return d;
}

Outcome call(const Dispatcher& d, std::string_view window, std::string_view name, const Json& args) {
  Outcome refusal;
  // On failure lookup returns null and fills refusal, so refusal is the result only in that case.
  const Command* command = d.lookup(window, name, refusal);
  return command ? Dispatcher::run(*command, name, args) : refusal;
}

TEST(Dispatcher, RejectsWithTheChannelTexts) {
  const auto d = make_dispatcher();
  struct Case {
    const char* window;
    const char* name;
    Json args;
    bool ok;
    Json value;
  };
  // Arguments that are null or an array count as lacking the key, and an extra key is ignored.
  // Binary and text are not interchangeable in either direction: base64 text or a list of numbers
  // is refused where bytes are expected, and bytes are refused where a string is expected. Empty
  // binary is valid and has size 0.
  const Case cases[] = {
      {"main", "echo", {{"id", "microscope-3d"}}, true, "microscope-3d"},
      {"main", "echo", {{"id", "a"}, {"extra", 1}}, true, "a"},
      {"main", "nope", Json::object(), false, "Command nope not found"},
      {"main", "hidden", Json::object(), false, "Command hidden not allowed by ACL"},
      {"other", "echo", {{"id", "a"}}, false, "Command echo not allowed by ACL"},
      {"main", "echo", Json::object(), false, "invalid args `id` for command `echo`: command echo missing required key id"},
      {"main", "echo", Json(), false, "invalid args `id` for command `echo`: command echo missing required key id"},
      {"main", "echo", Json::array({1}), false, "invalid args `id` for command `echo`: command echo missing required key id"},
      {"main", "echo", {{"id", 5}}, false, "invalid args `id` for command `echo`: invalid type: integer `5`, expected a string"},
      {"main", "echo", {{"id", nullptr}}, false, "invalid args `id` for command `echo`: invalid type: null, expected a string"},
      {"main", "echo", {{"id", {1, 2}}}, false, "invalid args `id` for command `echo`: invalid type: sequence, expected a string"},
      {"main", "flag", {{"value", "yes"}}, false, "invalid args `value` for command `flag`: invalid type: string \"yes\", expected a boolean"},
      {"main", "size", {{"data", Json::binary({137, 80, 78, 71})}}, true, 4},
      {"main", "size", {{"data", Json::binary({})}}, true, 0},
      {"main", "size", {{"data", "iVBORw0KGgo="}}, false, "invalid args `data` for command `size`: invalid type: string \"iVBORw0KGgo=\", expected bytes"},
      {"main", "size", {{"data", {137, 80}}}, false, "invalid args `data` for command `size`: invalid type: sequence, expected bytes"},
      {"main", "echo", {{"id", Json::binary({97})}}, false, "invalid args `id` for command `echo`: invalid type: bytes, expected a string"},
      {"main", "fails", Json::object(), false, "unknown animation id: x"},
      {"main", "throws", Json::object(), false, "throws failed: boom"},
  };
  for (const auto& c : cases) {
    const auto outcome = call(d, c.window, c.name, c.args);
    // The arguments are printed on failure because many rows share a command name.
    EXPECT_EQ(outcome.ok, c.ok) << c.name << " " << c.args.dump();
    EXPECT_EQ(outcome.value, c.value) << c.name << " " << c.args.dump();
  }
}

TEST(Dispatcher, KeepsWhereACommandRuns) {
  const auto d = make_dispatcher();
  Outcome refusal;
  // Both names are registered and open to "main", so lookup returns a command that can be
  // dereferenced here.
  EXPECT_EQ(d.lookup("main", "fails", refusal)->runs, Runs::worker);
  EXPECT_EQ(d.lookup("main", "echo", refusal)->runs, Runs::main_thread);
}

}  // namespace
