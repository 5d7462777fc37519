// The host's setup routine: assembles the application and runs it.
#pragma once

#include "app/identity.hpp"

namespace lumifa::app {

struct Options {
  bool automation = false;  // let WebKit's WebDriver drive the window (tests)
};

/// Builds the application and runs its event loop; returns the process exit status.
int run(const Options& options);

}  // namespace lumifa::app
