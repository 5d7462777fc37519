// The Windows executable: a GUI program whose wide entry point hands control to the setup routine.
#include <windows.h>

#include <cstring>

#include "app/app.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  lumifa::app::Options options;
  for (int i = 1; i < __argc; ++i)
    if (std::wcscmp(__wargv[i], L"--automation") == 0) options.automation = true;
  return lumifa::app::run(options);
}
