// Toggles the favourite of the module id given as the argument, as the host's fav_toggle command
// does, and prints the favourites as JSON (exit 0) or the command's error (exit 1). The test of
// adding a module folder runs it from a build of a scratch copy of the module folders.
#include <iostream>

#include "app_config/app_config.hpp"
#include "commands/prefs_cmd.hpp"
#include "ipc/dispatch.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fav_toggle_probe <module id>\n";
    return 2;
  }
  lumifa::config::ConfigStore store;
  try {
    std::cout << lumifa::commands::fav_toggle(store, argv[1]).dump() << '\n';
    return 0;
  } catch (const lumifa::ipc::CommandError& e) {
    std::cerr << e.value.dump() << '\n';
    return 1;
  }
}
