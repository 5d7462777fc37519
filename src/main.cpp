// Process entry: hands control to the setup routine at once.
#include <string_view>

#include "app/app.hpp"

int main(int argc, char** argv) {
  lumifa::app::Options options;
  // The one switch: WebKit's WebDriver starts the app with it for the real-host tests.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--automation") options.automation = true;
  return lumifa::app::run(options);
}
